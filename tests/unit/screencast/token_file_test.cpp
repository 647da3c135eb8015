#include "platform/screencast/token_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"

using namespace platform::screencast;
namespace fs = std::filesystem;

namespace {

class TokenFile : public testing::Test {
protected:
  static unsigned Mode(const fs::path &path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 0777;
  }
  test_support::TempDir dir_{"msw-token"};
  const fs::path root_ = dir_.Path();
};

} // namespace

TEST_F(TokenFile, PathFollowsTheStateFolders) {
  const std::string home = root_ / "home";
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
  EXPECT_EQ(TokenPath(), (root_ / "state/mSwatchet/screencast-token").string());
  setenv("XDG_STATE_HOME", "relative/state", 1); // not absolute: ignored, as the rules say
  EXPECT_EQ(TokenPath(), home + "/.local/state/mSwatchet/screencast-token");
  unsetenv("XDG_STATE_HOME");
  unsetenv("HOME");
  EXPECT_EQ(TokenPath(), "");
  EXPECT_FALSE(ReadToken(""));
  EXPECT_FALSE(WriteToken("", "abc"));
}

TEST_F(TokenFile, WrittenForTheUserAloneAndReadBack) {
  const fs::path path = root_ / "state/mSwatchet/screencast-token";
  ASSERT_TRUE(WriteToken(path, "0d1e2f3a-4b5c-6d7e-8f90-a1b2c3d4e5f6"));
  EXPECT_EQ(ReadToken(path), "0d1e2f3a-4b5c-6d7e-8f90-a1b2c3d4e5f6");
  EXPECT_EQ(Mode(path), 0600u);
  EXPECT_EQ(Mode(path.parent_path()), 0700u);
  ASSERT_TRUE(WriteToken(path, "second")); // replaced whole, no stale tail
  EXPECT_EQ(ReadToken(path), "second");
  EXPECT_FALSE(fs::exists(path.string() + ".new"));
}

TEST_F(TokenFile, AnythingButATokenIsNotSent) {
  const fs::path path = root_ / "token";
  const std::string cases[] = {
      "", "\n", "two words", "tab\there", std::string(300, 'a'), std::string("nul\0x", 5)};
  for (const std::string &text : cases) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    EXPECT_FALSE(ReadToken(path)) << text;
  }
  EXPECT_FALSE(ReadToken(root_ / "missing"));
  EXPECT_FALSE(WriteToken(path, std::string(300, 'a')));
}

TEST_F(TokenFile, ALinkInPlaceOfTheFileIsNotFollowed) {
  const fs::path target = root_ / "elsewhere", path = root_ / "token";
  std::ofstream(target) << "planted\n";
  fs::create_symlink(target, path);
  EXPECT_FALSE(ReadToken(path));
  ASSERT_TRUE(WriteToken(path, "fresh")); // the link is replaced, its target untouched
  EXPECT_FALSE(fs::is_symlink(path));
  EXPECT_EQ(ReadToken(path), "fresh");
  std::ifstream in(target);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "planted");
}
