#pragma once
// A fresh directory under the system's temporary directory, removed with all it holds.
#include <filesystem>
#include <string>

#include "pe_image_builder.h"

namespace pe_test {

class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::filesystem::path &Path() const { return path_; }
  // Writes bytes to a file of that name in the directory and returns its path.
  std::filesystem::path Write(const std::string &name, const Bytes &bytes) const;

private:
  std::filesystem::path path_;
};

} // namespace pe_test
