#pragma once
// A fresh folder under the system's temporary folder (TMPDIR, or GetTempPath on Windows), made
// for its owner alone and removed with all it holds when the owner goes. With MSW_KEEP_TEMP
// set it is kept, and named on stderr, for reading what a failed run left there.
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>

namespace test_support {

class TempDir {
public:
  explicit TempDir(const std::string &prefix = "mswatchet");
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::filesystem::path &Path() const { return path_; }
  // Writes bytes to a file of that name in the folder and returns its path.
  std::filesystem::path Write(const std::string &name, std::span<const std::byte> bytes) const;

private:
  std::filesystem::path path_;
};

} // namespace test_support
