/*
 * Builds small PE files in memory around a resource tree and reports where their parts landed.
 * BuildImage first has ResourceSectionWriter turn the resources into section bytes, since their
 * size decides several header fields, then writes the DOS, NT and section headers and copies the
 * section behind them. The writer sorts the resources into a tree of types, names and languages,
 * assigns all offsets in one pass and writes the bytes in a second. Its offsets count from the
 * section start until BuildImage shifts them to file offsets. Bytes not written stay zero, and a
 * write past the end throws.
 */
#include "pe_image_builder.h"

#include <algorithm>
#include <stdexcept>

namespace pe_test {
namespace {

constexpr std::size_t kLfanewValue = 0x40;
constexpr std::size_t kFileAlignment = 0x200;
constexpr std::uint32_t kSectionAlignment = 0x1000;
// Room for all headers: in PE32+ the section table starts at 0x40 + 24 + 240 = 328 and its one
// 40-byte entry ends at 368, below 512. The rest leaves space for a second entry.
constexpr std::size_t kHeadersSize = 0x200;
// Where the section sits in memory. The byte at section offset n has RVA 0x1000 + n but file
// offset 0x200 + n.
constexpr std::uint32_t kResourceRva = 0x1000;

std::size_t AlignUp(std::size_t n, std::size_t a) {
  // Works for any a above zero: AlignUp(38, 4) is 41 / 4 * 4 = 40, and a multiple such as 40 stays
  // as it is.
  return (n + a - 1) / a * a;
}

void PutBytes(Bytes &bytes, std::size_t at, const Bytes &src) {
  if (at + src.size() > bytes.size())
    throw std::logic_error("PutBytes past the end");
  std::copy(src.begin(), src.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// Names before IDs, names by text, IDs ascending: the order the format requires.
bool IdLess(const ResourceId &a, const ResourceId &b) {
  const bool aName = std::holds_alternative<std::u16string>(a);
  const bool bName = std::holds_alternative<std::u16string>(b);
  // The variant's own < compares the alternative's index first and would put IDs, index 0, before
  // names. It is used only once both sides are of the same kind.
  if (aName != bName)
    return aName;
  return a < b;
}

struct Leaf {
  std::uint16_t language;
  // Not owned: points into the caller's Resource, which must outlive the tree.
  const Bytes *data;
};
struct NameNode {
  ResourceId name;
  std::vector<Leaf> languages;
};
struct TypeNode {
  ResourceId type;
  std::vector<NameNode> names;
};

std::vector<TypeNode> SortedTree(const std::vector<Resource> &resources) {
  std::vector<TypeNode> types;
  for (const Resource &r : resources) {
    auto type = std::find_if(types.begin(), types.end(),
                             [&](const TypeNode &t) { return t.type == r.type; });
    if (type == types.end())
      type = types.insert(types.end(), TypeNode{r.type, {}});
    auto name = std::find_if(type->names.begin(), type->names.end(),
                             [&](const NameNode &n) { return n.name == r.name; });
    if (name == type->names.end())
      name = type->names.insert(type->names.end(), NameNode{r.name, {}});
    // Nothing merges duplicates: two resources with equal type, name and language both become
    // leaves.
    name->languages.push_back(Leaf{r.language, &r.data});
  }
  std::sort(types.begin(), types.end(),
            [](const TypeNode &a, const TypeNode &b) { return IdLess(a.type, b.type); });
  for (TypeNode &t : types) {
    std::sort(t.names.begin(), t.names.end(),
              [](const NameNode &a, const NameNode &b) { return IdLess(a.name, b.name); });
    for (NameNode &n : t.names)
      std::sort(n.languages.begin(), n.languages.end(),
                [](const Leaf &a, const Leaf &b) { return a.language < b.language; });
  }
  return types;
}

std::size_t DirectorySize(std::size_t entries) {
  // A 16-byte header followed by 8 bytes per entry, so 24 for a single entry.
  return 16 + 8 * entries;
}

// The resource section's bytes, with offsets relative to its start.
class ResourceSectionWriter {
public:
  explicit ResourceSectionWriter(const std::vector<Resource> &resources)
      : tree_(SortedTree(resources)) {}

  // The section's bytes; the layout gets offsets relative to the section.
  Bytes Write(Layout &layout) {
    // First pass: where everything goes.
    std::size_t at = DirectorySize(tree_.size());
    // With one resource identified by numbers, the directories go to 0, 24 and 48, the data entry
    // to 72 and the data to 88.
    std::vector<std::size_t> nameDirs, languageDirs;
    for (const TypeNode &t : tree_) {
      nameDirs.push_back(at);
      at += DirectorySize(t.names.size());
    }
    for (const TypeNode &t : tree_)
      for (const NameNode &n : t.names) {
        languageDirs.push_back(at);
        at += DirectorySize(n.languages.size());
      }
    std::vector<std::size_t> dataEntries;
    for (const TypeNode &t : tree_)
      for (const NameNode &n : t.names)
        for (std::size_t i = 0; i < n.languages.size(); ++i) {
          dataEntries.push_back(at);
          at += 16;
        }
    std::vector<std::size_t> strings;
    // A string takes 2 bytes of length and 2 per character, without a terminator, so "INFO" takes
    // 10. IDs need no space here because they are stored in the entry itself.
    const auto reserveString = [&](const ResourceId &id) {
      if (const auto *s = std::get_if<std::u16string>(&id)) {
        strings.push_back(at);
        at += 2 + 2 * s->size();
      }
    };
    for (const TypeNode &t : tree_) {
      reserveString(t.type);
      for (const NameNode &n : t.names)
        reserveString(n.name);
    }
    std::vector<std::size_t> data;
    for (const TypeNode &t : tree_)
      for (const NameNode &n : t.names)
        for (const Leaf &l : n.languages) {
          // Strings and earlier data may end anywhere, so each blob is moved up to a multiple of
          // 8; the gap stays zero.
          at = AlignUp(at, 8);
          data.push_back(at);
          at += l.data->size();
        }

    // Second pass: the bytes.
    Bytes out(at);
    std::size_t nextString = 0;
    const auto putEntry = [&](std::size_t dir, std::size_t i, const ResourceId &id,
                              std::uint32_t target) {
      std::uint32_t name = 0;
      if (const auto *s = std::get_if<std::u16string>(&id)) {
        // Takes the next reserved offset, so entries must be put in the order used by
        // reserveString: a type, then its names. Language entries hold IDs and use none.
        const std::size_t where = strings[nextString++];
        Put16(out, where, static_cast<std::uint16_t>(s->size()));
        for (std::size_t c = 0; c < s->size(); ++c)
          Put16(out, where + 2 + 2 * c, static_cast<std::uint16_t>((*s)[c]));
        name = 0x80000000u | static_cast<std::uint32_t>(where);
      } else {
        name = std::get<std::uint16_t>(id);
      }
      Put32(out, EntryAt(dir, i), name);
      Put32(out, EntryAt(dir, i) + 4, target);
    };
    const auto putHeader = [&](std::size_t dir, const auto &children, auto idOf) {
      std::uint16_t named = 0;
      for (const auto &c : children)
        named += std::holds_alternative<std::u16string>(idOf(c)) ? 1 : 0;
      // Names sort before IDs, so two counts are enough to tell them apart.
      Put16(out, dir + 12, named);
      Put16(out, dir + 14, static_cast<std::uint16_t>(children.size() - named));
    };

    std::size_t nameDir = 0, languageDir = 0, leaf = 0;
    putHeader(0, tree_, [](const TypeNode &t) { return t.type; });
    for (std::size_t ti = 0; ti < tree_.size(); ++ti) {
      const TypeNode &t = tree_[ti];
      const std::size_t namesAt = nameDirs[nameDir++];
      // In the target the high bit says that the offset leads to a directory; a leaf's target
      // below is without it.
      putEntry(0, ti, t.type, 0x80000000u | static_cast<std::uint32_t>(namesAt));
      putHeader(namesAt, t.names, [](const NameNode &n) { return n.name; });
      for (std::size_t ni = 0; ni < t.names.size(); ++ni) {
        const NameNode &n = t.names[ni];
        const std::size_t languagesAt = languageDirs[languageDir++];
        putEntry(namesAt, ni, n.name, 0x80000000u | static_cast<std::uint32_t>(languagesAt));
        // A default ResourceId holds the integer alternative, so languages are all counted as IDs.
        putHeader(languagesAt, n.languages, [](const Leaf &) { return ResourceId{}; });
        for (std::size_t li = 0; li < n.languages.size(); ++li, ++leaf) {
          const Leaf &l = n.languages[li];
          putEntry(languagesAt, li, ResourceId{l.language},
                   static_cast<std::uint32_t>(dataEntries[leaf]));
          // Unlike the offsets in the directories, which count from the section start, a data
          // entry holds an RVA: data at 88 is stored as 0x1058.
          Put32(out, dataEntries[leaf], kResourceRva + static_cast<std::uint32_t>(data[leaf]));
          Put32(out, dataEntries[leaf] + 4, static_cast<std::uint32_t>(l.data->size()));
          PutBytes(out, data[leaf], *l.data);
        }
      }
    }

    // Root first, then both levels in tree order, which for a single resource gives root, names
    // and languages at indexes 0, 1 and 2.
    layout.directories = {0};
    layout.directories.insert(layout.directories.end(), nameDirs.begin(), nameDirs.end());
    layout.directories.insert(layout.directories.end(), languageDirs.begin(), languageDirs.end());
    layout.dataEntries = dataEntries;
    layout.data = data;
    return out;
  }

private:
  std::vector<TypeNode> tree_;
};

} // namespace

void Put16(Bytes &bytes, std::size_t at, std::uint16_t value) {
  if (at + 2 > bytes.size())
    throw std::logic_error("Put16 past the end");
  bytes[at] = static_cast<std::byte>(value & 0xFF);
  bytes[at + 1] = static_cast<std::byte>(value >> 8);
}

void Put32(Bytes &bytes, std::size_t at, std::uint32_t value) {
  Put16(bytes, at, static_cast<std::uint16_t>(value & 0xFFFF));
  Put16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

Bytes FixedFileInfo(std::uint16_t major, std::uint16_t minor, std::uint16_t release,
                    std::uint16_t build) {
  Bytes info(52);
  const std::uint32_t ms = std::uint32_t{major} << 16 | minor;
  const std::uint32_t ls = std::uint32_t{release} << 16 | build;
  Put32(info, 0, 0xFEEF04BD); // dwSignature
  Put32(info, 4, 0x00010000); // dwStrucVersion
  Put32(info, 8, ms);         // file version
  Put32(info, 12, ls);
  Put32(info, 16, ms); // product version
  Put32(info, 20, ls);
  Put32(info, 24, 0x3F);    // dwFileFlagsMask
  Put32(info, 32, 0x40004); // VOS_NT_WINDOWS32
  Put32(info, 36, 1);       // VFT_APP
  return info;
}

Bytes VersionInfo(const Bytes &value) {
  static const std::u16string kKey = u"VS_VERSION_INFO";
  // 6 bytes of header and 16 characters with the terminator make 38, rounded up to 40. Terminator
  // and padding are the zeros the vector starts with.
  const std::size_t valueAt = AlignUp(6 + 2 * (kKey.size() + 1), 4);
  Bytes node(valueAt + value.size());
  Put16(node, 0, static_cast<std::uint16_t>(node.size()));
  Put16(node, 2, static_cast<std::uint16_t>(value.size()));
  Put16(node, 4, 0); // binary value
  for (std::size_t c = 0; c < kKey.size(); ++c)
    Put16(node, 6 + 2 * c, static_cast<std::uint16_t>(kKey[c]));
  PutBytes(node, valueAt, value);
  return node;
}

Image BuildImage(const ImageOptions &options) {
  Image image;
  Layout &layout = image.layout;
  const Bytes resources = ResourceSectionWriter(options.resources).Write(layout);

  // Both sizes include 16 data directories of 8 bytes: 112 + 128 = 240 and 96 + 128 = 224.
  const std::size_t optionalSize = options.pe32plus ? 240 : 224;
  layout.ntHeaders = kLfanewValue;
  layout.optionalHeader = layout.ntHeaders + 24;
  layout.sectionTable = layout.optionalHeader + optionalSize;
  layout.resourceSection = kHeadersSize;
  const std::size_t rawSize = AlignUp(resources.size(), kFileAlignment);
  const std::size_t directories = layout.optionalHeader + (options.pe32plus ? 112 : 96);
  // The count is the 4 bytes just before the directories; resources are entry 2, hence two entries
  // further on.
  layout.numberOfRvaAndSizes = directories - 4;
  layout.resourceDataDir = directories + 2 * 8;

  Bytes &b = image.bytes;
  b.assign(kHeadersSize + rawSize, std::byte{0});
  Put16(b, 0, 0x5A4D); // "MZ"
  Put32(b, Layout::kLfanew, static_cast<std::uint32_t>(kLfanewValue));

  const std::size_t fh = layout.ntHeaders + 4;
  Put32(b, layout.ntHeaders, 0x00004550); // "PE\0\0"
  Put16(b, fh + 0, options.pe32plus ? 0x8664 : 0x014C);
  Put16(b, fh + 2, 1); // NumberOfSections
  Put16(b, fh + 16, static_cast<std::uint16_t>(optionalSize));
  Put16(b, fh + 18, options.pe32plus ? 0x0022 : 0x0102); // executable, large address / 32-bit

  const std::size_t oh = layout.optionalHeader;
  const std::uint32_t imageSize =
      kResourceRva + static_cast<std::uint32_t>(AlignUp(resources.size(), kSectionAlignment));
  Put16(b, oh + 0, options.pe32plus ? 0x20B : 0x10B);
  Put32(b, oh + 8, static_cast<std::uint32_t>(rawSize)); // SizeOfInitializedData
  // ImageBase is 8 bytes at oh + 24 in PE32+, so this writes its upper half; in PE32 it is 4 bytes
  // at oh + 28.
  if (options.pe32plus)
    Put32(b, oh + 28, 0x00000001); // ImageBase 0x1'0000'0000
  else
    Put32(b, oh + 28, 0x00400000);
  Put32(b, oh + 32, kSectionAlignment);
  Put32(b, oh + 36, static_cast<std::uint32_t>(kFileAlignment));
  Put16(b, oh + 40, 4); // operating system 4.0
  Put16(b, oh + 48, 4); // subsystem 4.0
  Put32(b, oh + 56, imageSize);
  Put32(b, oh + 60, static_cast<std::uint32_t>(kHeadersSize));
  Put16(b, oh + 68, 3); // console
  const std::size_t stack = oh + 72;
  // These four sizes are 8 bytes wide in PE32+ and 4 in PE32. Put32 fills the low half, and the
  // upper one stays zero.
  const std::size_t field = options.pe32plus ? 8 : 4;
  Put32(b, stack, 0x100000);             // stack reserve
  Put32(b, stack + field, 0x1000);       // stack commit
  Put32(b, stack + 2 * field, 0x100000); // heap reserve
  Put32(b, stack + 3 * field, 0x1000);   // heap commit
  Put32(b, layout.numberOfRvaAndSizes, 16);
  Put32(b, layout.resourceDataDir, kResourceRva);
  Put32(b, layout.resourceDataDir + 4, static_cast<std::uint32_t>(resources.size()));

  const std::size_t sh = layout.sectionTable;
  const Bytes name = {std::byte{'.'}, std::byte{'r'}, std::byte{'s'}, std::byte{'r'},
                      std::byte{'c'}};
  PutBytes(b, sh, name);
  Put32(b, sh + 8, static_cast<std::uint32_t>(resources.size())); // VirtualSize
  Put32(b, sh + 12, kResourceRva);
  Put32(b, sh + 16, static_cast<std::uint32_t>(rawSize));
  Put32(b, sh + 20, static_cast<std::uint32_t>(kHeadersSize));
  Put32(b, sh + 36, 0x40000040); // initialised data, readable

  PutBytes(b, kHeadersSize, resources);
  // The writer counted from the section start, and the section begins at kHeadersSize in the file:
  // data at 88 ends up at 600.
  for (std::size_t &d : layout.directories)
    d += kHeadersSize;
  for (std::size_t &d : layout.dataEntries)
    d += kHeadersSize;
  for (std::size_t &d : layout.data)
    d += kHeadersSize;
  return image;
}

Image VersionImage(bool pe32plus, const Bytes &versionInfo) {
  return BuildImage(
      {pe32plus, {Resource{std::uint16_t{16}, std::uint16_t{1}, 0x409, versionInfo}}});
}

} // namespace pe_test
