#pragma once
// Small PE images written byte by byte, with a resource section, for the readers' tests.
// The layout records where each field went so that tests can break one at a time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace pe_test {

using Bytes = std::vector<std::byte>;

void Put16(Bytes &bytes, std::size_t at, std::uint16_t value);
void Put32(Bytes &bytes, std::size_t at, std::uint32_t value);

// A VS_FIXEDFILEINFO (52 bytes) for file version major.minor.release.build.
Bytes FixedFileInfo(std::uint16_t major, std::uint16_t minor, std::uint16_t release,
                    std::uint16_t build);
// A root VS_VERSIONINFO node ("VS_VERSION_INFO") carrying value, without children.
Bytes VersionInfo(const Bytes &value);

// A resource type or name: an ID or a string.
using ResourceId = std::variant<std::uint16_t, std::u16string>;

struct Resource {
  ResourceId type;
  ResourceId name;
  std::uint16_t language = 0x409;
  Bytes data;
};

struct ImageOptions {
  bool pe32plus = false;
  std::vector<Resource> resources;
};

struct Layout {
  static constexpr std::size_t kLfanew = 0x3C;
  std::size_t ntHeaders = 0; // "PE\0\0", then the file header
  std::size_t optionalHeader = 0;
  std::size_t resourceDataDir = 0; // the resource data directory's RVA; its size follows
  std::size_t numberOfRvaAndSizes = 0;
  std::size_t sectionTable = 0;    // one section: the resources
  std::size_t resourceSection = 0; // file offset of the section's raw data
  // File offsets of the resource directories: the root, then one per type, then one per
  // type and name, in the order the sorted tree lists them.
  std::vector<std::size_t> directories;
  // File offsets of the data entries and of the data, in the sorted tree's order.
  std::vector<std::size_t> dataEntries;
  std::vector<std::size_t> data;
};

struct Image {
  Bytes bytes;
  Layout layout;
};

// An image Windows's loader accepts as a data file. Resource directories are sorted as the
// format requires: names before IDs, names by text, IDs ascending.
Image BuildImage(const ImageOptions &options);

// The usual single version resource: type 16, name 1, language 0x409.
Image VersionImage(bool pe32plus, const Bytes &versionInfo);

// The entry i of the directory at offset dir.
constexpr std::size_t EntryAt(std::size_t dir, std::size_t i) {
  return dir + 16 + 8 * i;
}

} // namespace pe_test
