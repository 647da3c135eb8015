#pragma once
// A per-process file the readers can open by name, refilled for every input. It lives in
// memory (memfd) and has no directory entry, so a crashing run leaves nothing behind.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/text.h"

class ScratchFile {
public:
  ScratchFile();
  ~ScratchFile();
  ScratchFile(const ScratchFile &) = delete;
  ScratchFile &operator=(const ScratchFile &) = delete;

  // Replaces the contents with data; aborts when the OS refuses, as that is no finding.
  void Fill(const std::uint8_t *data, std::size_t size);
  // A name that opens the file afresh, with its own read position.
  const Text &Path() const { return path_; }

private:
  int fd_;
  Text path_;
};
