// xGetProjectVersion on arbitrary files, read from disk through the POSIX back end. Its
// answer must be the one the in-memory parser gives for the same bytes, in all three forms.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/pe/byte_reader.h"
#include "platform/pe/version_resource.h"
#include "q27/exe_info.h"
#include "scratch_file.h"

namespace {

// Aborts instead of returning an error, because libFuzzer records an input as a finding when the
// process crashes on it.
void Require(bool condition) {
  if (!condition)
    std::abort();
}

Text Decimal(std::uint32_t n) {
  const std::string s = std::to_string(n);
  return Text(s.begin(), s.end());
}

struct Version {
  bool found = false;
  std::uint32_t ms = 0, ls = 0;
};

Version FromMemory(const std::uint8_t *data, std::size_t size) {
  const platform::pe::MemoryFile file(std::span(reinterpret_cast<const std::byte *>(data), size));
  const auto blob = platform::pe::ReadVersionResource(file);
  const auto root = blob ? platform::pe::QueryRoot(*blob) : std::nullopt;
  // The size check makes both dereferences below valid: U32(12) reads up to byte 16, well inside
  // 52, the size of a VS_FIXEDFILEINFO.
  if (!root || root->size() < 52)
    return {};
  const platform::pe::ByteReader info(*root);
  return {true, *info.U32(8), *info.U32(12)};
}

ScratchFile *scratch = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // One file serves all inputs and is never deleted, so its path stays the same for the whole run.
  scratch = new ScratchFile;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  scratch->Fill(data, size);
  const Version v = FromMemory(data, size);
  // Each 32-bit half packs two numbers, high word first: ms 0x00010004 and ls 0x00020007 give
  // "1.4.2" here and build "7".
  const Text three =
      Decimal(v.ms >> 16) + u"." + Decimal(v.ms & 0xFFFF) + u"." + Decimal(v.ls >> 16);
  const Text build = Decimal(v.ls & 0xFFFF);
  // The unknown answer has four question marks even in the short form, which otherwise has three
  // parts.
  const Text unknown = u"?.?.?.?";

  Require(xGetProjectVersion(scratch->Path(), true, true) ==
          (v.found ? three + u"." + build : unknown));
  Require(xGetProjectVersion(scratch->Path(), true, false) ==
          (v.found ? three + u" (build " + build + u")" : unknown));
  Require(xGetProjectVersion(scratch->Path(), false, true) == (v.found ? three : unknown));
  return 0;
}
