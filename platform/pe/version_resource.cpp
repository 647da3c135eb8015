/*
 * Finds the version resource of a PE executable and picks the root value out of its data.
 * ReadImageHeaders gives the section table and the address of the resource directory, MapRva turns
 * such addresses into file offsets, and ResourceTree walks the directory levels down to a data
 * entry. ReadVersionResource loads the bytes found, and QueryRoot works on such a block alone. A
 * malformed or truncated structure yields an empty result at the step that meets it.
 */
#include "platform/pe/version_resource.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

#include "platform/pe/byte_reader.h"

namespace platform::pe {
namespace {

constexpr std::uint16_t kDosMagic = 0x5A4D;        // "MZ"
constexpr std::uint32_t kPeSignature = 0x00004550; // "PE\0\0"
// The optional header starts with one of these, for 32-bit and 64-bit images; the layouts differ
// from there.
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;

constexpr std::uint64_t kDosHeaderSize = 64;
// Where the DOS header keeps the file offset of the PE signature.
constexpr std::uint64_t kLfanewOffset = 0x3C;
constexpr std::uint64_t kFileHeaderSize = 20;
constexpr std::uint64_t kSectionHeaderSize = 40;
// The resource table's place among the data directories, counted from 0.
constexpr std::uint32_t kResourceDirectoryIndex = 2;

constexpr std::uint64_t kDirectoryHeaderSize = 16;
constexpr std::uint64_t kDirectoryEntrySize = 8;
constexpr std::uint64_t kDataEntrySize = 16;
constexpr std::uint32_t kHighBit = 0x80000000; // named entry / subdirectory flag

constexpr std::uint32_t kRtVersion = 16;
constexpr std::uint32_t kVsVersionInfoName = 1;

// length bytes at offset, when they all lie in the file. The check against the file size
// comes first, so a field claiming gigabytes never turns into an allocation.
std::optional<std::vector<std::byte>> ReadBlock(const RandomAccess &file, std::uint64_t offset,
                                                std::uint64_t length) {
  // The second test matters where size_t is 32 bits and the cast below would cut the length.
  if (!FitsIn(offset, length, file.Size()) || length > std::numeric_limits<std::size_t>::max())
    return std::nullopt;
  std::vector<std::byte> bytes(static_cast<std::size_t>(length));
  if (!file.ReadAt(offset, bytes))
    return std::nullopt;
  return bytes;
}

struct Section {
  std::uint32_t virtualAddress;
  std::uint32_t rawSize;
  std::uint32_t rawPointer;
};

// The file offset of [rva, rva + length) when it lies in one section's raw data, and how
// many bytes that section holds from rva on.
struct Mapped {
  std::uint64_t fileOffset;
  // Becomes the size limit of the resource tree when the root is mapped.
  std::uint64_t available;
};

// Takes the first section whose raw data holds the whole range. With a section at 0x3000, raw size
// 0x400 and raw pointer 0x1200, address 0x3010 maps to file offset 0x1210 with 0x3F0 bytes
// available.
std::optional<Mapped> MapRva(const std::vector<Section> &sections, std::uint32_t rva,
                             std::uint64_t length) {
  for (const Section &s : sections) {
    if (rva < s.virtualAddress)
      continue;
    const std::uint64_t into = std::uint64_t{rva} - s.virtualAddress;
    // The second test rejects a zero-length range that starts exactly at the section's end, which
    // FitsIn alone accepts.
    if (FitsIn(into, length, s.rawSize) && into < s.rawSize)
      return Mapped{std::uint64_t{s.rawPointer} + into, s.rawSize - into};
  }
  return std::nullopt;
}

struct Image {
  std::vector<Section> sections;
  std::uint32_t resourceRva = 0;
};

// Each header says where the next one is, so the order is fixed: DOS header, PE signature and file
// header, optional header, section table. An image without a resource directory also gives
// nothing.
std::optional<Image> ReadImageHeaders(const RandomAccess &file) {
  const auto dos = ReadBlock(file, 0, kDosHeaderSize);
  if (!dos)
    return std::nullopt;
  const ByteReader dosReader(*dos);
  const auto lfanew = dosReader.U32(kLfanewOffset);
  // An empty optional never equals a value, so a field that could not be read fails the comparison
  // too.
  if (dosReader.U16(0) != kDosMagic || !lfanew)
    return std::nullopt;

  // Widened to 64 bits so that the sums below cannot wrap.
  const std::uint64_t ntOffset = *lfanew;
  const auto nt = ReadBlock(file, ntOffset, 4 + kFileHeaderSize);
  if (!nt)
    return std::nullopt;
  const ByteReader ntReader(*nt);
  // Offsets 2 and 16 of the file header, after the 4-byte signature.
  const auto sectionCount = ntReader.U16(4 + 2);
  const auto optionalSize = ntReader.U16(4 + 16);
  if (ntReader.U32(0) != kPeSignature || !sectionCount || !optionalSize)
    return std::nullopt;

  const std::uint64_t optionalOffset = ntOffset + 4 + kFileHeaderSize;
  const auto optional = ReadBlock(file, optionalOffset, *optionalSize);
  if (!optional)
    return std::nullopt;
  const ByteReader optionalReader(*optional);
  std::uint64_t countOffset = 0;
  switch (optionalReader.U16(0).value_or(0)) {
  case kPe32Magic:
    // Offset of the directory count. The directories follow it, 8 bytes each, so the resource
    // address is at 92 + 4 + 16 = 112 here and at 128 in the 64-bit layout.
    countOffset = 92;
    break;
  case kPe32PlusMagic:
    countOffset = 108; // ImageBase and the stack and heap sizes are 64-bit
    break;
  default:
    return std::nullopt;
  }
  const auto directoryCount = optionalReader.U32(countOffset);
  const auto resourceRva = optionalReader.U32(countOffset + 4 + kResourceDirectoryIndex * 8);
  // An index is valid only below the count, so a count of 2 has no resource entry even if bytes
  // lie there.
  if (!directoryCount || *directoryCount <= kResourceDirectoryIndex || !resourceRva ||
      *resourceRva == 0)
    return std::nullopt;

  // The section table starts where the optional header ends by its declared size, not by a fixed
  // one.
  const auto table = ReadBlock(file, optionalOffset + *optionalSize,
                               std::uint64_t{*sectionCount} * kSectionHeaderSize);
  if (!table)
    return std::nullopt;
  const ByteReader tableReader(*table);
  Image image;
  image.resourceRva = *resourceRva;
  image.sections.reserve(*sectionCount);
  for (std::uint64_t i = 0; i < *sectionCount; ++i) {
    const std::uint64_t at = i * kSectionHeaderSize;
    // The table was read whole, so these fields are there.
    image.sections.push_back(Section{tableReader.U32(at + 12).value_or(0),
                                     tableReader.U32(at + 16).value_or(0),
                                     tableReader.U32(at + 20).value_or(0)});
  }
  return image;
}

// The resource directory tree: offsets in it count from its root and must stay inside the
// section that holds the root.
class ResourceTree {
public:
  ResourceTree(const RandomAccess &file, std::uint64_t base, std::uint64_t size)
      : file_(file), base_(base), size_(size) {}

  struct Entry {
    std::uint32_t name;
    std::uint32_t target;
    // With the high bit set, the field refers to a name string and is no id.
    bool IsId(std::uint32_t id) const { return (name & kHighBit) == 0 && name == id; }
    bool IsSubdirectory() const { return (target & kHighBit) != 0; }
    std::uint32_t Offset() const { return target & ~kHighBit; }
  };

  // The entries of the directory at offset, named ones first as the file lists them.
  std::optional<std::vector<Entry>> Directory(std::uint32_t offset) const {
    const auto header = Read(offset, kDirectoryHeaderSize);
    if (!header)
      return std::nullopt;
    const ByteReader headerReader(*header);
    // Named and id entries are counted separately but stored in one table: 1 and 2 make 3 entries,
    // 24 bytes. Two 16-bit counts keep the table below 1 MiB.
    const std::uint64_t count =
        std::uint64_t{headerReader.U16(12).value_or(0)} + headerReader.U16(14).value_or(0);
    const auto table =
        Read(std::uint64_t{offset} + kDirectoryHeaderSize, count * kDirectoryEntrySize);
    if (!table)
      return std::nullopt;
    const ByteReader tableReader(*table);
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i)
      entries.push_back(Entry{tableReader.U32(i * kDirectoryEntrySize).value_or(0),
                              tableReader.U32(i * kDirectoryEntrySize + 4).value_or(0)});
    return entries;
  }

  // The directory an entry leads to; a data entry where a directory is due is no match.
  std::optional<std::vector<Entry>> Subdirectory(const Entry &entry) const {
    if (!entry.IsSubdirectory())
      return std::nullopt;
    return Directory(entry.Offset());
  }

  // RVA and size of the data entry an entry leads to; a directory here is no match, which
  // also ends any loop in the tree.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> DataEntry(const Entry &entry) const {
    if (entry.IsSubdirectory())
      return std::nullopt;
    const auto data = Read(entry.Offset(), kDataEntrySize);
    if (!data)
      return std::nullopt;
    const ByteReader reader(*data);
    // The address is relative to the image, not to the tree, so the caller has to map it through
    // the sections.
    return std::pair{reader.U32(0).value_or(0), reader.U32(4).value_or(0)};
  }

private:
  // Checks the offset against the tree's own size before adding base_, so no entry can lead
  // outside the root's section.
  std::optional<std::vector<std::byte>> Read(std::uint64_t offset, std::uint64_t length) const {
    if (!FitsIn(offset, length, size_))
      return std::nullopt;
    return ReadBlock(file_, base_ + offset, length);
  }

  // Held by reference: the file must outlive the tree.
  const RandomAccess &file_;
  std::uint64_t base_;
  std::uint64_t size_;
};

// The result points into `entries`, so the vector must outlive it and stay unchanged.
const ResourceTree::Entry *FindId(const std::vector<ResourceTree::Entry> &entries,
                                  std::uint32_t id) {
  const auto it = std::find_if(entries.begin(), entries.end(),
                               [id](const ResourceTree::Entry &e) { return e.IsId(id); });
  return it == entries.end() ? nullptr : &*it;
}

} // namespace

// Copies all of `out` or nothing. The empty case skips memcpy, whose pointers must not be null
// even for zero bytes.
bool MemoryFile::ReadAt(std::uint64_t offset, std::span<std::byte> out) const {
  if (!FitsIn(offset, out.size(), bytes_.size()))
    return false;
  if (!out.empty())
    std::memcpy(out.data(), bytes_.data() + static_cast<std::size_t>(offset), out.size());
  return true;
}

// Walks three levels, type, name and language, to the data entry. Id 1 is preferred among the
// names, with the first entry as fallback, and the first language listed is taken.
std::optional<FileExtent> FindVersionResource(const RandomAccess &file) {
  const auto image = ReadImageHeaders(file);
  if (!image)
    return std::nullopt;
  const auto root = MapRva(image->sections, image->resourceRva, kDirectoryHeaderSize);
  if (!root)
    return std::nullopt;
  const ResourceTree tree(file, root->fileOffset, root->available);

  const auto types = tree.Directory(0);
  // A missing level becomes null or empty and falls through to the one test below.
  const ResourceTree::Entry *type = types ? FindId(*types, kRtVersion) : nullptr;
  const auto names = type ? tree.Subdirectory(*type) : std::nullopt;
  if (!names || names->empty())
    return std::nullopt;
  const ResourceTree::Entry *name = FindId(*names, kVsVersionInfoName);
  const auto languages = tree.Subdirectory(name ? *name : names->front());
  if (!languages || languages->empty())
    return std::nullopt;
  const auto data = tree.DataEntry(languages->front());
  if (!data || data->second == 0)
    return std::nullopt;

  // The data is looked up in the whole section table, since it need not share a section with the
  // tree.
  const auto bytes = MapRva(image->sections, data->first, data->second);
  // MapRva trusts the sizes in the section headers, so the range is checked against the real file
  // size as well.
  if (!bytes || !FitsIn(bytes->fileOffset, data->second, file.Size()))
    return std::nullopt;
  return FileExtent{bytes->fileOffset, data->second};
}

std::optional<std::vector<std::byte>> ReadVersionResource(const RandomAccess &file) {
  const auto extent = FindVersionResource(file);
  if (!extent)
    return std::nullopt;
  return ReadBlock(file, extent->offset, extent->size);
}

// The returned span points into `blob`, which must outlive it. A value length of 0 gives an empty
// span, distinct from no result, provided the node reaches the value's offset.
std::optional<std::span<const std::byte>> QueryRoot(std::span<const std::byte> blob) {
  // wLength, wValueLength, wType, then the key, padded to 32 bits, then the value.
  static constexpr std::u16string_view kKey = u"VS_VERSION_INFO";
  constexpr std::uint64_t kKeyOffset = 6;
  constexpr std::uint64_t kKeyEnd = kKeyOffset + (kKey.size() + 1) * 2;
  // The key has 15 characters and a terminator, so it ends at 6 + 32 = 38, and rounding up to a
  // multiple of 4 puts the value at 40.
  constexpr std::uint64_t kValueOffset = (kKeyEnd + 3) & ~std::uint64_t{3};

  const ByteReader blobReader(blob);
  const auto length = blobReader.U16(0);
  // Narrowing to the node's own length keeps the key and value from being read out of bytes that
  // follow it.
  const auto node = length ? blobReader.Sub(0, *length) : std::nullopt;
  const auto valueLength = node ? node->U16(2) : std::nullopt;
  if (!valueLength)
    return std::nullopt;
  // Runs one step past the key to compare the terminator, so a longer key with the same beginning
  // is refused.
  for (std::size_t i = 0; i <= kKey.size(); ++i) {
    const char16_t expected = i < kKey.size() ? kKey[i] : u'\0';
    if (node->U16(kKeyOffset + 2 * i) != expected)
      return std::nullopt;
  }
  const auto value = node->Sub(kValueOffset, *valueLength);
  if (!value)
    return std::nullopt;
  return value->Bytes();
}

} // namespace platform::pe
