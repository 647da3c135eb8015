// Build tool: writes the icons of the program's .ico as PNG files in the hicolor theme layout,
// <out>/<n>x<n>/apps/<name>.png, so the installed icons come from the same art as the exe's.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/x11/icon/ico_reader.h"
#include "platform/x11/icon/png_writer.h"

namespace {

bool Write(const std::filesystem::path &path, std::span<const unsigned char> bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::filesystem::path Target(const std::filesystem::path &out, int side, const char *name) {
  const std::string size = std::to_string(side) + "x" + std::to_string(side);
  return out / size / "apps" / (std::string(name) + ".png");
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <file.ico> <output directory> <icon name>\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<unsigned char> ico((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
  const std::filesystem::path out = argv[2];
  int written = 0;
  // PNG entries are copied as they are; bitmaps are encoded.
  for (const auto &entry : platform::x11::ReadIcoDirectory(ico)) {
    if (entry.png && entry.width == entry.height) {
      written += Write(Target(out, entry.width, argv[3]),
                       std::span(ico).subspan(entry.offset, entry.size));
    }
  }
  for (const auto &image : platform::x11::ReadIcoImages(ico)) {
    if (image.width == image.height)
      written += Write(Target(out, image.width, argv[3]), platform::x11::EncodePng(image));
  }
  if (written == 0) {
    std::fprintf(stderr, "%s: no icon written from %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
