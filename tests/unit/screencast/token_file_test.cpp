#include "platform/screencast/token_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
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

TEST_F(TokenFile, OneTokenIsSentAnythingElseAsksAgain) {
  enum class Put { Written, Text, Folder, Nothing };
  const std::string longest(256, 't');
  const struct {
    const char *what;
    Put put;
    std::string text;
    std::optional<std::string> read;
  } cases[] = {
      {"the longest, as written", Put::Written, longest, longest},
      {"a UUID, as written", Put::Written, "0d1e2f3a-4b5c-6d7e", "0d1e2f3a-4b5c-6d7e"},
      {"the longest and a line end", Put::Text, longest + "\n", longest},
      {"no line end", Put::Text, "abc", "abc"},
      {"a CRLF line end", Put::Text, longest + "\r\n", longest},
      {"empty", Put::Text, "", std::nullopt},
      {"a line end alone", Put::Text, "\n", std::nullopt},
      {"one character too long", Put::Text, longest + "t\n", std::nullopt},
      {"far too long", Put::Text, std::string(5000, 'a'), std::nullopt},
      {"two lines", Put::Text, "abc\ndef\n", std::nullopt},
      {"a space", Put::Text, "two words", std::nullopt},
      {"a tab", Put::Text, "tab\there", std::nullopt},
      {"a NUL", Put::Text, std::string("nul\0x", 5), std::nullopt},
      {"binary", Put::Text, "\x89PNG\r\n\x1a\n", std::nullopt},
      {"unreadable: a folder", Put::Folder, "", std::nullopt},
      {"missing", Put::Nothing, "", std::nullopt},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = root_ / std::to_string(++n) / "screencast-token";
    fs::create_directories(path.parent_path());
    switch (c.put) {
    case Put::Written:
      ASSERT_TRUE(WriteToken(path, c.text));
      break;
    case Put::Text:
      std::ofstream(path, std::ios::binary) << c.text;
      break;
    case Put::Folder:
      fs::create_directory(path);
      break;
    case Put::Nothing:
      break;
    }
    EXPECT_EQ(ReadToken(path), c.read);
  }
}

TEST_F(TokenFile, AFailedWriteSaysWhy) {
  std::ofstream(root_ / "a-file") << "x";
  fs::create_directories(root_ / "a-folder");
  const struct {
    const char *what;
    std::string path, token;
    int error;
  } cases[] = {
      {"no path", "", "abc", ENOENT},
      {"no token", root_ / "token", "", EINVAL},
      {"longer than a token", root_ / "token", std::string(257, 't'), EINVAL},
      {"not a token", root_ / "token", "two words", EINVAL},
      {"a file where a folder goes", root_ / "a-file/state/token", "abc", ENOTDIR},
      {"a folder where the file goes", root_ / "a-folder", "abc", EISDIR},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    errno = 0;
    EXPECT_FALSE(WriteToken(c.path, c.token));
    EXPECT_EQ(errno, c.error) << std::strerror(errno);
    EXPECT_FALSE(fs::exists(c.path + ".new"));
  }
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
