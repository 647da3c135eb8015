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
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0)
    return std::nullopt;
  char buffer[kMaxToken + 1];
  const ssize_t length = read(fd, buffer, sizeof buffer);
  close(fd);
  if (length <= 0 || static_cast<std::size_t>(length) > kMaxToken)
    return std::nullopt;
  std::string token(buffer, static_cast<std::size_t>(length));
  while (!token.empty() && (token.back() == '\n' || token.back() == '\r'))
    token.pop_back();
  for (const char c : token)
    if (c < 0x21 || c > 0x7E)
      return std::nullopt; // not a token: ask again rather than send it
  if (token.empty())
    return std::nullopt;
  return token;
}

bool WriteToken(const std::string &path, const std::string &token) {
  if (path.empty() || token.empty() || token.size() > kMaxToken || !MakeFolders(path))
    return false;
  const std::string temporary = path + ".new";
  unlink(temporary.c_str());
  const int fd =
      open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0)
    return false;
  const std::string text = token + "\n";
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const bool closed = close(fd) == 0;
  if (!written || !closed || rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

} // namespace platform::screencast
