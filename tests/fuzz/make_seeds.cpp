// Writes the starting corpus for the PE fuzz targets: small but valid images from the unit
// tests' builder, so that fuzzing starts past the header checks. Usage: fuzz_seeds <dir>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pe_image_builder.h"

namespace {

using namespace pe_test;

Bytes VersionBlob(std::uint16_t major, std::uint16_t minor, std::uint16_t release,
                  std::uint16_t build) {
  return VersionInfo(FixedFileInfo(major, minor, release, build));
}

// Just what the header reader looks at: "MZ", e_lfanew, "PE\0\0" and a link time.
Bytes HeaderOnly(std::uint32_t stamp) {
  // 64 bytes of DOS header and 248 of NT headers: 312 bytes, the least for which Expect in
  // pe_header_time_fuzz.cpp gives a time when e_lfanew is 64.
  Bytes b(64 + 248);
  Put16(b, 0, 0x5A4D);
  Put32(b, 0x3C, 64);
  Put32(b, 64, 0x00004550);
  // The link time lies 8 bytes into the NT headers: after 4 of signature, then machine and section
  // count of 2 bytes each.
  Put32(b, 64 + 8, stamp);
  // The optional header begins after the 4-byte signature and the 20-byte file header; its magic
  // 0x10B means PE32.
  Put16(b, 64 + 24, 0x10B);
  return b;
}

struct Seed {
  std::string name;
  Bytes bytes;
};

std::vector<Seed> Seeds() {
  const Bytes icon(24, std::byte{0x11});
  const Bytes strings(40, std::byte{0x22});
  std::vector<Seed> seeds;
  seeds.push_back({"pe32-version", VersionImage(false, VersionBlob(1, 2, 3, 4)).bytes});
  seeds.push_back({"pe32plus-version", VersionImage(true, VersionBlob(2, 10, 3, 456)).bytes});
  // 20 bytes where a full fixed version record has 52, so the record is cut short inside the
  // image.
  seeds.push_back(
      {"short-fixed-info", VersionImage(false, VersionInfo(Bytes(20, std::byte{0x5A}))).bytes});
  // One type and name in two languages; the last version number, 1 or 2, tells which was taken.
  seeds.push_back(
      {"named-version-two-languages",
       BuildImage({false,
                   {Resource{std::uint16_t{16}, u"VERSION", 0x409, VersionBlob(3, 0, 0, 1)},
                    Resource{std::uint16_t{16}, u"VERSION", 0x407, VersionBlob(3, 0, 0, 2)}}})
           .bytes});
  // Mixes numbered and named types, and lists version resource 2 before 1.
  seeds.push_back(
      {"several-types",
       BuildImage({true,
                   {Resource{std::uint16_t{3}, std::uint16_t{1}, 0x409, icon},
                    Resource{u"CUSTOM", std::uint16_t{7}, 0x409, strings},
                    Resource{std::uint16_t{16}, std::uint16_t{2}, 0x409, VersionBlob(9, 8, 7, 6)},
                    Resource{std::uint16_t{16}, std::uint16_t{1}, 0x409, VersionBlob(5, 6, 7, 8)}}})
           .bytes});
  seeds.push_back(
      {"no-version",
       BuildImage({false, {Resource{std::uint16_t{6}, std::uint16_t{1}, 0x409, strings}}}).bytes});
  seeds.push_back({"header-only", HeaderOnly(0x5F5E1000)});
  // The bare version block with no PE image around it.
  seeds.push_back({"version-blob", VersionBlob(1, 0, 0, 0)});
  return seeds;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <dir>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  for (const Seed &seed : Seeds()) {
    std::ofstream out(dir / (seed.name + ".bin"), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(seed.bytes.data()),
              static_cast<std::streamsize>(seed.bytes.size()));
    // A failed open makes the write fail too, so this one test catches both.
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", (dir / seed.name).c_str());
      return 1;
    }
  }
  return 0;
}
