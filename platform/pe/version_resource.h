#pragma once
// The version resource (RT_VERSION) of a PE32 or PE32+ file, found by reading the file as
// data: no loader, so it works for any architecture's executables and on any OS.
// Files come from anywhere, so every offset and length is checked against the file and its
// sections; a malformed file simply has no version resource.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform::pe {

// Random reads from a file, or anything that looks like one.
class RandomAccess {
public:
  virtual ~RandomAccess() = default;
  virtual std::uint64_t Size() const = 0;
  // Fills out from offset; false unless every byte was read.
  virtual bool ReadAt(std::uint64_t offset, std::span<std::byte> out) const = 0;
};

// A file image held in memory.
class MemoryFile final : public RandomAccess {
public:
  explicit MemoryFile(std::span<const std::byte> bytes) noexcept : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  bool ReadAt(std::uint64_t offset, std::span<std::byte> out) const override;

private:
  std::span<const std::byte> bytes_;
};

// Where the resource's bytes lie in the file.
struct FileExtent {
  std::uint64_t offset = 0;
  std::uint32_t size = 0;
};

// The VS_VERSIONINFO resource: type 16, name 1 (else the first name), the first language.
// Nothing when the file is not a PE file, has no such resource, or is malformed.
std::optional<FileExtent> FindVersionResource(const RandomAccess &file);

// The bytes of that resource.
std::optional<std::vector<std::byte>> ReadVersionResource(const RandomAccess &file);

// The value of the root VS_VERSIONINFO node (the VS_FIXEDFILEINFO when there is one), or
// nothing when the node's header, key or value does not fit in the blob and its wLength.
std::optional<std::span<const std::byte>> QueryRoot(std::span<const std::byte> blob);

} // namespace platform::pe
