#include "platform/screencast/token_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "identity.h"

namespace platform::screencast {

namespace {

// A token is a short UUID-like text; anything longer is not one of ours.
constexpr std::size_t kMaxToken = 256;

// One line of printable ASCII without spaces, as the portals make them; anything else is not
// sent (nor kept).
bool IsToken(const std::string &text) {
  if (text.empty() || text.size() > kMaxToken)
    return false;
  for (const char c : text)
    if (c < 0x21 || c > 0x7E)
      return false;
  return true;
}

bool MakeFolders(const std::string &path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
      return false;
  }
  return true;
}

} // namespace

std::string TokenPath() {
  std::string state;
  if (const char *xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/')
    state = xdg;
  else if (const char *home = std::getenv("HOME"); home && home[0] == '/')
    state = std::string(home) + "/.local/state";
  else
    return {};
  return state + "/" MSW_PRODUCT_NAME "/screencast-token";
}

std::optional<std::string> ReadToken(const std::string &path) {
  if (path.empty())
    return std::nullopt;
  // Without blocking: a FIFO at the path would wait for a writer for ever, and exit with it.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0)
    return std::nullopt;
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  // Room for the longest token, the line end WriteToken adds (or a CRLF) and one byte more,
  // which tells a longer file.
  char buffer[kMaxToken + 3];
  std::size_t length = 0;
  bool failed = false;
  while (length < sizeof buffer) {
    const ssize_t got = read(fd, buffer + length, sizeof buffer - length);
    if (got < 0 && errno == EINTR)
      continue;
    failed = got < 0;
    if (got <= 0)
      break;
    length += static_cast<std::size_t>(got);
  }
  close(fd);
  if (failed)
    return std::nullopt;
  std::string token(buffer, length);
  if (!token.empty() && token.back() == '\n')
    token.pop_back();
  if (!token.empty() && token.back() == '\r')
    token.pop_back();
  if (!IsToken(token))
    return std::nullopt; // ask again rather than send it
  return token;
}

bool WriteToken(const std::string &path, const std::string &token) {
  if (path.empty() || !IsToken(token)) {
    errno = path.empty() ? ENOENT : EINVAL;
    return false;
  }
  if (!MakeFolders(path))
    return false;
  // A name of its own (0600): two programs started together each write theirs, the last
  // rename wins.
  std::string temporary = path + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0)
    return false;
  const std::string text = token + "\n";
  const ssize_t wrote = write(fd, text.data(), text.size());
  int error = wrote < 0 ? errno : wrote != static_cast<ssize_t>(text.size()) ? ENOSPC : 0;
  if (close(fd) != 0 && !error)
    error = errno;
  if (!error && rename(temporary.c_str(), path.c_str()) != 0)
    error = errno;
  if (error) {
    unlink(temporary.c_str());
    errno = error; // the cause, not the clean-up's
    return false;
  }
  return true;
}

} // namespace platform::screencast
