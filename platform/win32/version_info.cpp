#include <windows.h>

#include <functional>
#include <string>

#include "platform/os.h"

namespace platform {

namespace {
std::wstring Wide(const Text &text) {
  return std::wstring(text.begin(), text.end());
}
} // namespace

std::uint32_t FileVersionInfoSize(const Text &path) {
  DWORD unused = 0;
  return GetFileVersionInfoSizeW(Wide(path).c_str(), &unused);
}

bool FileVersionInfo(const Text &path, std::uint32_t size, std::vector<std::byte> &buffer) {
  if (size == 0)
    return false;
  buffer.assign(size, std::byte{0});
  return GetFileVersionInfoW(Wide(path).c_str(), 0, size, buffer.data()) != FALSE;
}

bool QueryRootBlock(const std::vector<std::byte> &buffer, const std::byte *&value,
                    std::uint32_t &length) {
  void *found = nullptr;
  UINT size = 0;
  if (buffer.empty() || !VerQueryValueW(buffer.data(), L"\\", &found, &size) || !found)
    return false;
  // VerQueryValueW trusts the node's wValueLength; a malformed file can make it point past
  // what GetFileVersionInfoW copied, so only a value wholly inside the buffer counts.
  const auto *begin = buffer.data();
  const auto *end = begin + buffer.size();
  const auto *at = static_cast<const std::byte *>(found);
  const std::less<const std::byte *> before;
  if (before(at, begin) || before(end, at) || size > static_cast<std::size_t>(end - at))
    return false;
  value = at;
  length = size;
  return true;
}

} // namespace platform
