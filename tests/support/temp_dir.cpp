/*
 * Makes a uniquely named folder on construction and deletes the whole tree on destruction. The
 * path stays empty until creation succeeds, and an empty path at the end of the constructor means
 * failure.
 */
#include "tests/support/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <random>
#else
#include <unistd.h>
#endif

namespace test_support {

TempDir::TempDir(const std::string &prefix) {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
#ifdef _WIN32
  std::random_device random;
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const std::filesystem::path candidate = base / (prefix + "-" + std::to_string(random()));
    // create_directory returns false when the folder already exists, so a name in use leads to
    // another random number, up to 100 tries.
    if (std::filesystem::create_directory(candidate))
      path_ = candidate;
  }
#else
  // mkdtemp makes it 0700, as a session's XDG_RUNTIME_DIR must be.
  std::string pattern = (base / (prefix + "-XXXXXX")).string();
  // mkdtemp overwrites the six X characters in place, so afterwards pattern holds the real name.
  if (mkdtemp(pattern.data()))
    path_ = pattern;
#endif
  if (path_.empty())
    throw std::runtime_error("no fresh temporary folder under " + base.string());
}

TempDir::~TempDir() {
  if (std::getenv("MSW_KEEP_TEMP")) {
    std::fprintf(stderr, "kept %s\n", path_.string().c_str());
    return;
  }
  std::error_code ignored;
  // The error_code overload reports failure without throwing, which a destructor must not do.
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::Write(const std::string &name,
                                     std::span<const std::byte> bytes) const {
  const std::filesystem::path file = path_ / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Flushing brings out write errors that buffering would otherwise hide until the stream closes.
  if (!out.flush())
    throw std::runtime_error("cannot write " + file.string());
  return file;
}

} // namespace test_support
