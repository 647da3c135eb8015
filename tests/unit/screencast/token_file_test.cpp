/*
 * Exercises TokenPath, WriteToken and ReadToken on real files in a temporary folder made for each
 * test. The path is checked against the environment, then tokens are written and read back, with
 * the permissions and the neighbouring files examined after a write. Files made by hand, bypassing
 * WriteToken, show what ReadToken refuses. The remaining tests cover the errno of failed writes,
 * two threads writing to one path, and a symbolic link standing where the file belongs.
 */
#include "platform/screencast/token_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

using namespace platform::screencast;
namespace fs = std::filesystem;

namespace {

class TokenFile : public testing::Test {
protected:
  // The nine permission bits of a path. The struct starts zeroed, so a failed stat gives 0, which
  // matches neither 0600 nor 0700.
  static unsigned Mode(const fs::path &path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 0777;
  }
  // What else lies beside `path`: a temporary left behind shows here.
  static std::vector<std::string> Beside(const fs::path &path) {
    std::vector<std::string> names;
    // Without this check a missing parent folder would make directory_iterator throw; here it
    // simply gives an empty list.
    if (fs::is_directory(path.parent_path()))
      for (const auto &entry : fs::directory_iterator(path.parent_path()))
        if (entry.path() != path)
          names.push_back(entry.path().filename());
    return names;
  }
  // Must stay above root_: members are initialised in the order of their declaration, and root_ is
  // taken from this one.
  test_support::TempDir dir_{"msw-token"};
  const fs::path root_ = dir_.Path();
};

// A variable set for one test and put back as it was after it.
class EnvSet {
public:
  EnvSet(const char *name, const char *value) : name_(name) {
    // The old value is copied before the change below, because setenv and unsetenv may invalidate
    // the pointer that getenv returned.
    if (const char *old = std::getenv(name))
      old_ = old;
    // A null value removes the variable, which is not the same as setting it to an empty string.
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  // An empty old_ means the variable did not exist, so it is removed again instead of being left
  // empty.
  ~EnvSet() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
  // A copy would put the old value back a second time, possibly over a later change.
  EnvSet(const EnvSet &) = delete;
  EnvSet &operator=(const EnvSet &) = delete;

private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char *name_;
  std::optional<std::string> old_;
};

// ReadToken on a thread of its own; a read still waiting after 10 s (a FIFO it opened for
// reading) is let go by opening the other end, and counts as blocked.
std::optional<std::string> ReadWithoutBlocking(const fs::path &path, bool &blocked) {
  auto read = std::async(std::launch::async, [path] { return ReadToken(path); });
  blocked = read.wait_for(std::chrono::seconds(10)) != std::future_status::ready;
  if (blocked) {
    // Opening a FIFO for writing lets a reader stuck in open continue, and the close then gives it
    // end of file. With O_NONBLOCK this open fails at once if there is no reader, so the helper
    // does not hang in its turn.
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
      close(fd);
  }
  // Waits for the thread to finish, which is why a blocked read has to be released first.
  return read.get();
}

} // namespace

TEST_F(TokenFile, PathFollowsTheStateFolders) {
  const std::string home = root_ / "home";
  {
    // Both variables last until the closing brace, so each block starts from the original
    // environment. TokenPath has to read them on every call, as the three blocks expect different
    // answers within one process.
    const EnvSet homeSet("HOME", home.c_str()), state("XDG_STATE_HOME", (root_ / "state").c_str());
    EXPECT_EQ(TokenPath(), (root_ / "state/mSwatchet/screencast-token").string());
  }
  {
    // Not absolute: ignored, as the rules say.
    const EnvSet homeSet("HOME", home.c_str()), state("XDG_STATE_HOME", "relative/state");
    EXPECT_EQ(TokenPath(), home + "/.local/state/mSwatchet/screencast-token");
  }
  {
    // With neither variable there is no folder to build on, and the answer is an empty path, which
    // the read and the write below both refuse.
    const EnvSet homeSet("HOME", nullptr), state("XDG_STATE_HOME", nullptr);
    EXPECT_EQ(TokenPath(), "");
  }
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
  // The message is built only when the check fails, so element 0 is read only if the list has one.
  EXPECT_TRUE(Beside(path).empty()) << Beside(path)[0];
}

TEST_F(TokenFile, OneTokenIsSentAnythingElseAsksAgain) {
  // How a case prepares its path: Written goes through WriteToken, while Text puts the bytes there
  // directly, including ones WriteToken would refuse.
  enum class Put { Written, Text, Folder, Fifo, Nothing };
  // 256 characters is the longest token accepted; rows that add one more expect a refusal, and a
  // line end is not counted.
  const std::string longest(256, 't');
  const struct {
    const char *what;
    Put put;
    std::string text;
    std::optional<std::string> read;
  } cases[] = {
      {"the longest, as written", Put::Written, longest, longest},
      {"a UUID, as written", Put::Written, "0d1e2f3a-4b5c-6d7e-8f90-a1b2c3d4e5f6",
       "0d1e2f3a-4b5c-6d7e-8f90-a1b2c3d4e5f6"},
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
      {"a FIFO, which nothing writes", Put::Fifo, "", std::nullopt},
      {"missing", Put::Nothing, "", std::nullopt},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // A numbered folder for each case keeps what one leaves behind, such as a FIFO or a folder,
    // out of the next one's way.
    const fs::path path = root_ / std::to_string(++n) / "screencast-token";
    fs::create_directories(path.parent_path());
    switch (c.put) {
    case Put::Written:
      ASSERT_TRUE(WriteToken(path, c.text));
      break;
    case Put::Text:
      // The unnamed stream is destroyed at the end of the statement, so the bytes are flushed and
      // the file closed before the read.
      std::ofstream(path, std::ios::binary) << c.text;
      break;
    case Put::Folder:
      fs::create_directory(path);
      break;
    case Put::Fifo:
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
      break;
    case Put::Nothing:
      break;
    }
    bool blocked = false;
    // This call also sets blocked, so it has to come before the check of that flag.
    EXPECT_EQ(ReadWithoutBlocking(path, blocked), c.read);
    EXPECT_FALSE(blocked);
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
    // Cleared so that a value left by the previous case cannot pass for this one's error.
    errno = 0;
    EXPECT_FALSE(WriteToken(c.path, c.token));
    EXPECT_EQ(errno, c.error) << std::strerror(errno);
  }
  // No temporary left behind by any of them.
  std::vector<std::string> left = Beside(root_ / "token");
  // A directory is listed in no particular order, so the names are sorted before the comparison.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, std::vector<std::string>({"a-file", "a-folder"}));
  EXPECT_TRUE(fs::is_empty(root_ / "a-folder"));
}

TEST_F(TokenFile, ProgramsWritingAtOnceEachSucceed) {
  // Two starts at once both keep the token the portal gave them; the last rename wins whole.
  const fs::path path = root_ / "state/mSwatchet/screencast-token";
  const std::vector<std::string> tokens = {"0d1e2f3a-4b5c-6d7e-8f90-a1b2c3d4e5f6",
                                           "9f8e7d6c-5b4a-3928-1706-f5e4d3c2b1a0"};
  std::vector<std::thread> writers;
  std::atomic<int> failed{0};
  for (const std::string &token : tokens)
    writers.emplace_back([&, token] {
      // Many rounds make it likely that the two threads' writes overlap; one write each could
      // easily run one after the other.
      for (int i = 0; i < 300; ++i)
        if (!WriteToken(path, token))
          ++failed;
    });
  for (auto &writer : writers)
    writer.join();
  EXPECT_EQ(failed, 0);
  const auto read = ReadToken(path);
  // Either writer may come last, but a mixture of the two would equal neither token.
  EXPECT_TRUE(read == tokens[0] || read == tokens[1]);
  EXPECT_TRUE(Beside(path).empty());
}

TEST_F(TokenFile, ALinkInPlaceOfTheFileIsNotFollowed) {
  const fs::path target = root_ / "elsewhere", path = root_ / "token";
  // The target holds a well-formed token, so a read that followed the link would return it; the
  // refusal below can only be due to the link.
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
