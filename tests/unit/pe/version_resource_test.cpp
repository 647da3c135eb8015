/*
 * Tests finding the version resource in a PE image and the root value inside its version block.
 * Images come from BuildImage, and their Layout says where the fields lie, so a test can check the
 * offset found or damage a chosen field. The tests go from valid images in both formats through
 * the choice between several resources to truncated files, damaged fields and damaged version
 * blocks. Where a needed structure does not fit, an empty result is expected. RecordingFile
 * watches how many bytes are asked for at once.
 */
#include "platform/pe/version_resource.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pe_image_builder.h"

namespace {

using namespace pe_test;
using platform::pe::FindVersionResource;
using platform::pe::MemoryFile;
using platform::pe::QueryRoot;
using platform::pe::ReadVersionResource;

std::optional<Bytes> VersionOf(const Bytes &file) {
  return ReadVersionResource(MemoryFile(file));
}

Bytes Ascii(const char *s) {
  Bytes b;
  for (; *s; ++s)
    b.push_back(static_cast<std::byte>(*s));
  return b;
}

// Reads through to memory, remembering the largest read asked for.
class RecordingFile final : public platform::pe::RandomAccess {
public:
  explicit RecordingFile(const Bytes &bytes) : file_(bytes), size_(bytes.size()) {}
  std::uint64_t Size() const override { return size_; }
  bool ReadAt(std::uint64_t offset, std::span<std::byte> out) const override {
    // Noted before the read is tried, so a refused request counts as well. largest_ is mutable
    // because the interface makes ReadAt const.
    largest_ = std::max<std::uint64_t>(largest_, out.size());
    return file_.ReadAt(offset, out);
  }
  std::uint64_t Largest() const { return largest_; }

private:
  MemoryFile file_;
  std::uint64_t size_;
  mutable std::uint64_t largest_ = 0;
};

// The parameter is pe32plus: false builds a PE32 image, true a PE32+ one.
class VersionResourceFound : public ::testing::TestWithParam<bool> {};

TEST_P(VersionResourceFound, InPe32AndPe32PlusImages) {
  const Bytes info = VersionInfo(FixedFileInfo(1, 2, 3, 4));
  const Image image = VersionImage(GetParam(), info);

  const auto extent = FindVersionResource(MemoryFile(image.bytes));
  ASSERT_TRUE(extent);
  // The extent holds a file offset, not an RVA: 600 in both formats, where the RVA would be
  // 0x1058.
  EXPECT_EQ(extent->offset, image.layout.data[0]);
  EXPECT_EQ(extent->size, info.size());
  EXPECT_EQ(VersionOf(image.bytes), info);

  const auto root = QueryRoot(info);
  ASSERT_TRUE(root);
  EXPECT_EQ(Bytes(root->begin(), root->end()), FixedFileInfo(1, 2, 3, 4));
}

INSTANTIATE_TEST_SUITE_P(Formats, VersionResourceFound, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Pe32Plus" : "Pe32"; });

TEST(VersionResource, ChoosesTypeSixteenNameOneElseTheFirstNameAndTheFirstLanguage) {
  struct Case {
    const char *what;
    std::vector<Resource> resources;
    const char *expected; // data of the chosen resource; null for none
  };
  const std::uint16_t kIcon = 3, kVersion = 16, kManifest = 24;
  // BuildImage sorts the resources, so the order within a row does not matter: name 0 comes before
  // 1 in the file, and language 0x407 before 0x409.
  const Case cases[] = {
      {"other types around it",
       {{kIcon, std::uint16_t{1}, 0, Ascii("icon")},
        {kVersion, std::uint16_t{1}, 0x409, Ascii("version")},
        {kManifest, std::uint16_t{1}, 0, Ascii("manifest")}},
       "version"},
      {"name 1 before an earlier name",
       {{kVersion, std::uint16_t{1}, 0x409, Ascii("one")},
        {kVersion, std::uint16_t{0}, 0x409, Ascii("zero")}},
       "one"},
      {"without name 1, the first ID",
       {{kVersion, std::uint16_t{7}, 0x409, Ascii("seven")},
        {kVersion, std::uint16_t{3}, 0x409, Ascii("three")}},
       "three"},
      {"without name 1, a string name listed first",
       {{kVersion, std::uint16_t{5}, 0x409, Ascii("five")},
        {kVersion, u"INFO", 0x409, Ascii("named")}},
       "named"},
      {"the first language",
       {{kVersion, std::uint16_t{1}, 0x409, Ascii("english")},
        {kVersion, std::uint16_t{1}, 0x407, Ascii("german")}},
       "german"},
      {"a type named \"16\" is no ID",
       {{u"16", std::uint16_t{1}, 0x409, Ascii("named type")}},
       nullptr},
      {"no version type", {{kIcon, std::uint16_t{1}, 0, Ascii("icon")}}, nullptr},
      {"no resources at all", {}, nullptr},
  };
  for (const Case &c : cases) {
    const Image image = BuildImage({false, c.resources});
    const auto found = VersionOf(image.bytes);
    if (c.expected)
      EXPECT_EQ(found, Ascii(c.expected)) << c.what;
    else
      EXPECT_EQ(found, std::nullopt) << c.what;
  }
}

TEST(VersionResource, EveryTruncationEndsInNoVersionOrTheWholeResource) {
  for (const bool pe32plus : {false, true}) {
    const Bytes info = VersionInfo(FixedFileInfo(1, 2, 3, 4));
    const Image image = VersionImage(pe32plus, info);
    // 600 + 92 = 692 here, well before the image's 1024 bytes, because the section is padded to
    // 512.
    const std::size_t resourceEnd = image.layout.data[0] + info.size();
    for (std::size_t length = 0; length < image.bytes.size(); ++length) {
      const Bytes prefix(image.bytes.begin(),
                         image.bytes.begin() + static_cast<std::ptrdiff_t>(length));
      // Exactly sized copies, so that ASan sees any read past the end.
      const auto found = VersionOf(prefix);
      // From 692 on the file still ends before the section's declared raw data does, and the
      // resource must be found all the same.
      if (length < resourceEnd)
        EXPECT_EQ(found, std::nullopt) << "length " << length;
      else
        EXPECT_EQ(found, info) << "length " << length;
    }
  }
}

// Each case breaks one field of a valid image; none may give a version, read out of bounds,
// hang, or ask for more bytes than the file has.
TEST(VersionResource, MalformedImagesHaveNoVersion) {
  using Mutation = std::function<void(Bytes &, const Layout &)>;
  struct Case {
    const char *what;
    Mutation mutate;
  };
  // Skips the 4-byte signature. At + 2 from there lies the number of sections and at + 16 the
  // optional header's size.
  const auto fileHeader = [](const Layout &l) { return l.ntHeaders + 4; };
  // Fields used below: 12 is the section's RVA, 16 its raw size and 20 the raw data's file offset.
  const auto section = [](const Layout &l, std::size_t field) { return l.sectionTable + field; };
  // The valid image has one type, one name and one language, so its three directories are the
  // root, the names and the languages.
  const auto root = [](const Layout &l) { return l.directories.at(0); };
  const auto names = [](const Layout &l) { return l.directories.at(1); };
  const auto languages = [](const Layout &l) { return l.directories.at(2); };
  const auto rootRelative = [](const Layout &l, std::size_t fileOffset) {
    // Directory entries hold offsets from the section start: the languages directory at file
    // offset 560 becomes 48.
    return static_cast<std::uint32_t>(fileOffset - l.resourceSection);
  };

  const Case cases[] = {
      {"no MZ", [](Bytes &b, const Layout &) { Put16(b, 0, 0x4D5A); }},
      {"e_lfanew past the end",
       [](Bytes &b, const Layout &) {
         Put32(b, Layout::kLfanew, static_cast<std::uint32_t>(b.size()));
       }},
      {"e_lfanew near 4 GiB",
       [](Bytes &b, const Layout &) { Put32(b, Layout::kLfanew, 0xFFFFFFFC); }},
      {"e_lfanew negative",
       [](Bytes &b, const Layout &) { Put32(b, Layout::kLfanew, 0x80000000); }},
      {"no PE signature", [](Bytes &b, const Layout &l) { Put32(b, l.ntHeaders, 0x00014550); }},
      {"unknown optional header magic",
       [](Bytes &b, const Layout &l) { Put16(b, l.optionalHeader, 0x107); }},
      {"optional header too short for the resource directory",
       [&](Bytes &b, const Layout &l) { Put16(b, fileHeader(l) + 16, 96 + 2 * 8 + 2); }},
      {"optional header longer than the file",
       [&](Bytes &b, const Layout &l) { Put16(b, fileHeader(l) + 16, 0xFFFF); }},
      {"only two data directories",
       [](Bytes &b, const Layout &l) { Put32(b, l.numberOfRvaAndSizes, 2); }},
      {"no resource directory", [](Bytes &b, const Layout &l) { Put32(b, l.resourceDataDir, 0); }},
      {"resource RVA in no section",
       [](Bytes &b, const Layout &l) { Put32(b, l.resourceDataDir, 0x5000); }},
      {"resource RVA near 4 GiB",
       [](Bytes &b, const Layout &l) { Put32(b, l.resourceDataDir, 0xFFFFFFF8); }},
      {"no sections", [&](Bytes &b, const Layout &l) { Put16(b, fileHeader(l) + 2, 0); }},
      {"65535 sections", [&](Bytes &b, const Layout &l) { Put16(b, fileHeader(l) + 2, 0xFFFF); }},
      {"section raw data past the end",
       [&](Bytes &b, const Layout &l) {
         Put32(b, section(l, 20), static_cast<std::uint32_t>(b.size()));
       }},
      {"section raw pointer near 4 GiB",
       [&](Bytes &b, const Layout &l) { Put32(b, section(l, 20), 0xFFFFFF00); }},
      {"section at the top of the address space",
       [&](Bytes &b, const Layout &l) {
         // Start plus size passes 4 GiB and would wrap in 32 bits. The resource RVA moves along so
         // that it falls at the start of this section, while the data's RVA stays 0x1058, below
         // the section.
         Put32(b, section(l, 12), 0xFFFFF000);
         Put32(b, section(l, 16), 0xFFFFFFFF);
         Put32(b, l.resourceDataDir, 0xFFFFF000);
       }},
      {"section claiming more raw data than the file has, the data in it",
       [&](Bytes &b, const Layout &l) {
         // The section claims to end at 0x200 + 0x400 = 1536 in a file of 1024 bytes. The data
         // size becomes 440, so the data ends inside the claimed section but 16 bytes past the
         // file.
         Put32(b, section(l, 16), 0x400);
         Put32(b, l.dataEntries.at(0) + 4, static_cast<std::uint32_t>(b.size() - l.data.at(0) + 16));
       }},
      {"languages directory outside the resource section",
       [&](Bytes &b, const Layout &l) {
         // The resource section ends before the languages directory; a second section
         // holds the data, so only the directory lies outside.
         Put32(b, section(l, 16), rootRelative(l, languages(l)));
         // Section headers are 40 bytes long, so + 40 reaches a second one in the zeroed space
         // after the first. It maps RVA 0x2000 to file offset 600, where the data starts, and the
         // data entry is pointed there.
         Put16(b, fileHeader(l) + 2, 2);
         Put32(b, section(l, 40 + 12), 0x2000);
         Put32(b, section(l, 40 + 16), static_cast<std::uint32_t>(b.size() - l.data.at(0)));
         Put32(b, section(l, 40 + 20), static_cast<std::uint32_t>(l.data.at(0)));
         Put32(b, l.dataEntries.at(0), 0x2000);
       }},
      {"section raw size 0", [&](Bytes &b, const Layout &l) { Put32(b, section(l, 16), 0); }},
      {"root entry count past the section",
       [&](Bytes &b, const Layout &l) {
         // Together 131070 entries of 8 bytes, about 1 MiB, in a section of 512 bytes.
         Put16(b, root(l) + 12, 0xFFFF);
         Put16(b, root(l) + 14, 0xFFFF);
       }},
      {"type 16 marked as a name",
       [&](Bytes &b, const Layout &l) { Put32(b, EntryAt(root(l), 0), 0x80000010); }},
      {"type entry loops back to the root",
       [&](Bytes &b, const Layout &l) { Put32(b, EntryAt(root(l), 0) + 4, 0x80000000); }},
      {"name entry loops to itself",
       [&](Bytes &b, const Layout &l) {
         // Taken as a languages directory, the names directory has an entry flagged as a
         // subdirectory where a data entry is due.
         Put32(b, EntryAt(names(l), 0) + 4, 0x80000000 | rootRelative(l, names(l)));
       }},
      {"language entry loops to the root",
       [&](Bytes &b, const Layout &l) { Put32(b, EntryAt(languages(l), 0) + 4, 0x80000000); }},
      // The flag alone is wrong in these: each points at the right structure.
      {"names directory not flagged as one",
       [&](Bytes &b, const Layout &l) {
         Put32(b, EntryAt(root(l), 0) + 4, rootRelative(l, names(l)));
       }},
      {"languages directory not flagged as one",
       [&](Bytes &b, const Layout &l) {
         Put32(b, EntryAt(names(l), 0) + 4, rootRelative(l, languages(l)));
       }},
      {"data entry flagged as a directory",
       [&](Bytes &b, const Layout &l) {
         Put32(b, EntryAt(languages(l), 0) + 4, 0x80000000 | rootRelative(l, l.dataEntries.at(0)));
       }},
      {"subdirectory offset past the section",
       [&](Bytes &b, const Layout &l) { Put32(b, EntryAt(root(l), 0) + 4, 0xFFFFFFFF); }},
      {"data entry offset past the section",
       [&](Bytes &b, const Layout &l) { Put32(b, EntryAt(languages(l), 0) + 4, 0x7FFFFFF8); }},
      {"empty names directory", [&](Bytes &b, const Layout &l) { Put16(b, names(l) + 14, 0); }},
      {"empty languages directory",
       [&](Bytes &b, const Layout &l) { Put16(b, languages(l) + 14, 0); }},
      {"data RVA in no section",
       [](Bytes &b, const Layout &l) { Put32(b, l.dataEntries.at(0), 0x100); }},
      {"data RVA plus size past 4 GiB",
       [](Bytes &b, const Layout &l) {
         // 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits, so a wrapped end would look small.
         Put32(b, l.dataEntries.at(0), 0xFFFFFFF0);
         Put32(b, l.dataEntries.at(0) + 4, 0x20);
       }},
      {"data size 4 GiB - 1",
       [](Bytes &b, const Layout &l) { Put32(b, l.dataEntries.at(0) + 4, 0xFFFFFFFF); }},
      {"data running past the section",
       [](Bytes &b, const Layout &l) {
         // 425 bytes from offset 600, one more than remain before the section and the file end at
         // 1024.
         Put32(b, l.dataEntries.at(0) + 4,
               static_cast<std::uint32_t>(b.size() - l.data.at(0) + 1));
       }},
      {"data size 0", [](Bytes &b, const Layout &l) { Put32(b, l.dataEntries.at(0) + 4, 0); }},
  };

  for (const bool pe32plus : {false, true}) {
    const Image valid = VersionImage(pe32plus, VersionInfo(FixedFileInfo(1, 2, 3, 4)));
    // Shows that the undamaged image gives a version, so that an empty result later comes from the
    // mutation; a failure here ends the test.
    ASSERT_TRUE(VersionOf(valid.bytes));
    for (const Case &c : cases) {
      Bytes bytes = valid.bytes;
      c.mutate(bytes, valid.layout);
      // One recorder serves both calls, so the limit below holds for finding and for reading. A
      // claimed size of 4 GiB - 1 must therefore be refused before that many bytes are requested.
      const RecordingFile file(bytes);
      EXPECT_EQ(FindVersionResource(file), std::nullopt)
          << c.what << (pe32plus ? " (PE32+)" : " (PE32)");
      EXPECT_EQ(ReadVersionResource(file), std::nullopt)
          << c.what << (pe32plus ? " (PE32+)" : " (PE32)");
      EXPECT_LE(file.Largest(), bytes.size()) << c.what;
    }
  }
}

TEST(QueryRoot, GivesTheRootValueOnlyWhenItFitsTheBlobAndTheNode) {
  const Bytes fixed = FixedFileInfo(5, 6, 7, 8);
  const Bytes valid = VersionInfo(fixed);
  const std::size_t valueAt = 40; // 6-byte header, 32-byte key, 2 bytes of padding

  struct Case {
    const char *what;
    Bytes blob;
    // Null when the blob must be refused; an empty Bytes means accepted with a value of length 0.
    // For that row the blob is 40 bytes long and the value's pointer must be its end.
    std::optional<Bytes> value;
  };
  // Offset 0 is wLength, 92 in the valid blob, offset 2 is wValueLength, 52, and key character i
  // is at 6 + 2 * i, with the terminator at i = 15. So valueAt + 51 = 91 cuts off the value's last
  // byte, and a value length of 53 ends at 93, past 92.
  const auto patched = [&](std::size_t at, std::uint16_t v) {
    Bytes b = valid;
    Put16(b, at, v);
    return b;
  };
  // Less than a full fixed file info. QueryRoot is expected to return it as it is, so a caller
  // that needs 52 bytes has to check the size.
  const Bytes shortValue(fixed.begin(), fixed.begin() + 20);
  Bytes withChildren = valid;
  // 24 zero bytes follow the value. Only wLength grows, to 116, and the value returned must still
  // be 52 bytes.
  withChildren.resize(valid.size() + 24);
  Put16(withChildren, 0, static_cast<std::uint16_t>(withChildren.size()));

  const Case cases[] = {
      {"a fixed file info", valid, fixed},
      {"followed by children", withChildren, fixed},
      {"a short value", VersionInfo(shortValue), shortValue},
      {"no value", VersionInfo({}), Bytes{}},
      {"an empty blob", Bytes{}, std::nullopt},
      {"one byte", Bytes{std::byte{1}}, std::nullopt},
      {"header only", Bytes(valid.begin(), valid.begin() + 6), std::nullopt},
      {"cut inside the value", Bytes(valid.begin(), valid.end() - 1), std::nullopt},
      {"wLength past the blob", patched(0, static_cast<std::uint16_t>(valid.size() + 2)),
       std::nullopt},
      {"wLength ending inside the key", patched(0, 20), std::nullopt},
      {"wLength ending inside the value", patched(0, valueAt + 51), std::nullopt},
      {"wValueLength past wLength", patched(2, 53), std::nullopt},
      {"wValueLength 0xFFFF", patched(2, 0xFFFF), std::nullopt},
      {"another key", patched(6 + 2 * 14, u'X'), std::nullopt},
      {"key without its terminator", patched(6 + 2 * 15, u'X'), std::nullopt},
  };
  for (const Case &c : cases) {
    const auto value = QueryRoot(c.blob);
    if (!c.value) {
      EXPECT_EQ(value, std::nullopt) << c.what;
      continue;
    }
    ASSERT_TRUE(value) << c.what;
    EXPECT_EQ(Bytes(value->begin(), value->end()), *c.value) << c.what;
    // The value lies inside the blob, at its place after the key.
    EXPECT_EQ(value->data(), c.blob.data() + valueAt) << c.what;
  }
}

} // namespace
