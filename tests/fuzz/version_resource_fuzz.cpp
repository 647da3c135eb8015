// The version-resource parser on arbitrary file images: whole file, resource, root value.
// Besides the sanitizers, the parser's own promises are checked: it reads only inside the
// file, finds and reads the same bytes, and hands out a root value inside the blob.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

#include "platform/pe/byte_reader.h"
#include "platform/pe/version_resource.h"

namespace {

using platform::pe::FitsIn;

void Require(bool condition) {
  if (!condition)
    std::abort();
}

// A file image that refuses to be read outside itself: the parser must check first.
class StrictFile final : public platform::pe::RandomAccess {
public:
  explicit StrictFile(std::span<const std::byte> bytes) : memory_(bytes), size_(bytes.size()) {}
  std::uint64_t Size() const override { return size_; }
  bool ReadAt(std::uint64_t offset, std::span<std::byte> out) const override {
    Require(FitsIn(offset, out.size(), size_));
    return memory_.ReadAt(offset, out);
  }

private:
  platform::pe::MemoryFile memory_;
  std::uint64_t size_;
};

// The root value must lie in blob, inside the node's wLength, right after the padded key,
// and be wValueLength bytes long.
void CheckRoot(std::span<const std::byte> blob) {
  const auto root = platform::pe::QueryRoot(blob);
  if (!root)
    return;
  const platform::pe::ByteReader reader(blob);
  constexpr std::uint64_t kValueOffset = 40; // 6 header bytes, "VS_VERSION_INFO\0", padding
  const std::u16string_view key = u"VS_VERSION_INFO";
  for (std::size_t i = 0; i <= key.size(); ++i)
    Require(reader.U16(6 + 2 * i) == (i < key.size() ? key[i] : u'\0'));
  Require(root->data() == blob.data() + kValueOffset);
  Require(FitsIn(kValueOffset, root->size(), reader.U16(0).value_or(0)));
  Require(root->size() == reader.U16(2).value_or(0));
  Require(FitsIn(kValueOffset, root->size(), blob.size()));
  volatile std::byte sink{};
  for (const std::byte b : *root)
    sink = sink ^ b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::span bytes(reinterpret_cast<const std::byte *>(data), size);
  const StrictFile file(bytes);

  const auto extent = platform::pe::FindVersionResource(file);
  const auto blob = platform::pe::ReadVersionResource(file);
  Require(extent.has_value() == blob.has_value());
  if (extent) {
    Require(extent->size > 0 && FitsIn(extent->offset, extent->size, size));
    Require(blob->size() == extent->size);
    Require(std::memcmp(blob->data(), data + extent->offset, blob->size()) == 0);
    CheckRoot(*blob);
  }

  // The input taken as a blob itself reaches the node checks without a valid file around it.
  CheckRoot(bytes);
  return 0;
}
