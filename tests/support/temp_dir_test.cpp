// The temporary folder the suites share: where it is made, for whom, and that it goes.
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

using test_support::TempDir;
namespace fs = std::filesystem;

namespace {

TEST(TempDir, MadeUnderTmpdirForItsOwnerAloneAndRemovedWithItsContents) {
  // Created before TMPDIR changes, so it sits in the usual place and can serve as the new
  // temporary folder.
  TempDir outer("msw-outer");
  const char *saved = std::getenv("TMPDIR");
  // The value is copied because the setenv below may invalidate the pointer getenv returned.
  const std::optional<std::string> before =
      saved ? std::optional<std::string>(saved) : std::nullopt;
  setenv("TMPDIR", outer.Path().c_str(), 1);
  fs::path made, file;
  {
    // The inner scope destroys the folder before the last check looks for it.
    TempDir dir("msw-inner");
    made = dir.Path();
    // The zero byte in the middle shows that the length comes from the span: text handling would
    // stop after one byte, not three.
    const std::byte bytes[] = {std::byte{'a'}, std::byte{0}, std::byte{'b'}};
    file = dir.Write("data.bin", bytes);
    fs::create_directories(made / "sub/deeper");
    std::ofstream(made / "sub/deeper/more") << "x";

    EXPECT_EQ(made.parent_path(), outer.Path());
    EXPECT_EQ(made.filename().string().rfind("msw-inner-", 0), 0u) << made;
    struct stat st {};
    ASSERT_EQ(stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(fs::file_size(file), 3u);
    TempDir sibling("msw-inner");
    EXPECT_NE(sibling.Path(), made) << "each owner gets a folder of its own";
  }
  if (before)
    setenv("TMPDIR", before->c_str(), 1);
  else
    unsetenv("TMPDIR");
  EXPECT_FALSE(fs::exists(made)) << "removed, with all it held";
}

} // namespace
