/*
 * Creates a temporary directory under a random name, writes test files into it and deletes it with
 * its content at the end of its life.
 */
#include "temp_dir.h"

#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

namespace pe_test {

TempDir::TempDir() {
  std::random_device random;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = base / ("mswatchet-pe-" + std::to_string(random()));
    // False means the name is already taken, so a directory that exists is never adopted and later
    // deleted.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("no fresh temporary directory under " + base.string());
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::Write(const std::string &name, const Bytes &bytes) const {
  const std::filesystem::path file = path_ / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Flushing first brings write errors out of the buffer before the state is checked.
  if (!out.flush())
    throw std::runtime_error("cannot write " + file.string());
  return file;
}

} // namespace pe_test
