/*
 * Reads two facts from an executable: its version, through the platform's version-resource calls,
 * and its link time, straight from the PE headers. The two paths treat failure differently. A
 * version that cannot be found yields a placeholder text, while a bad header throws and leaves the
 * caller to decide, as Q27Startup does.
 */
#include "q27/exe_info.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/errors.h"
#include "platform/os.h"
#include "platform/pe/byte_reader.h"
#include "q27/exe_info_internal.h"
#include "q27/number_text.h"

namespace {

constexpr std::size_t kFixedFileInfoSize = 52; // VS_FIXEDFILEINFO: 13 DWORDs
constexpr std::size_t kDosHeaderSize = 64;
constexpr std::size_t kNtHeadersSize = 248; // PE32's; a PE32+ header is longer, never shorter

// Strips everything up to U+0020 at both ends. For a text of blanks only, first ends at the end
// and last at the beginning, so the comparison fails and the result is empty.
Text TrimBlanksAndControls(const Text &s) {
  const auto keep = [](char16_t c) { return c > u' '; };
  const auto first = std::find_if(s.begin(), s.end(), keep);
  const auto last = std::find_if(s.rbegin(), s.rend(), keep).base();
  return first < last ? Text(first, last) : Text();
}

} // namespace

Text xGetProjectVersion(const Text &exename, bool build, bool numbuild) {
  Text result = u"?.?.?.?";
  Text name = TrimBlanksAndControls(exename);
  if (name.empty())
    name = platform::ModuleFileName();

  const std::uint32_t size = platform::FileVersionInfoSize(name);
  if (size == 0)
    return result;
  std::vector<std::byte> buffer;
  if (!platform::FileVersionInfo(name, size, buffer))
    return result;
  const std::byte *value = nullptr;
  std::uint32_t length = 0;
  // The length check keeps the 52-byte copy below within the block.
  if (!platform::QueryRootBlock(buffer, value, length) || length < kFixedFileInfoSize)
    return result;

  std::array<std::byte, kFixedFileInfoSize> fixed{};
  std::copy_n(value, fixed.size(), fixed.begin());
  const platform::pe::ByteReader info(fixed);
  // File version fields of VS_FIXEDFILEINFO: major and minor share the DWORD at offset 8, release
  // and build the one at 12, the first of each pair in the high half.
  const std::uint32_t versionMS = info.U32(8).value_or(0);
  const std::uint32_t versionLS = info.U32(12).value_or(0);
  // Each part is at most 65535, so the cast to a signed type cannot turn it negative.
  const auto part = [](std::uint32_t v) { return StrdI(static_cast<std::int32_t>(v), false); };

  // 0x00010002 and 0x00030004 give "1.2.3", with 4 left over as the build number.
  result = part(versionMS >> 16) + u"." + part(versionMS & 0xFFFF) + u"." + part(versionLS >> 16);
  if (build) {
    const Text buildNumber = part(versionLS & 0xFFFF);
    result += numbuild ? u"." + buildNumber : u" (build " + buildNumber + u")";
  }
  return result;
}

TDateTime xPEHeaderDateTimeUTC(const Text &FileName) {
  platform::ReadOnlyFile file(FileName);

  std::array<std::byte, kDosHeaderSize> dos{};
  file.ReadExact(dos.data(), dos.size());
  const platform::pe::ByteReader dosReader(dos);
  // The letters "MZ" read as a little-endian word.
  if (dosReader.U16(0) != 0x5A4D)
    throw EParserError("Invalid PE file - DOS header not found.");
  // e_lfanew is signed; a negative one is refused by the seek and reading goes on at 64.
  const auto lfanew = static_cast<std::int32_t>(dosReader.U32(60).value_or(0));
  file.SeekFromStart(lfanew);

  std::array<std::byte, kNtHeadersSize> nt{};
  file.ReadExact(nt.data(), nt.size());
  const platform::pe::ByteReader ntReader(nt);
  if (ntReader.U32(0) != 0x00004550)
    throw EParserError("Invalid PE file - NT header not found.");
  // Offset 8 is the 4-byte signature plus 4 bytes of file header before TimeDateStamp. The stamp
  // is unsigned seconds since 1970, so widening it to 64 bits keeps dates after 2038 positive.
  const std::int64_t stamp = ntReader.U32(8).value_or(0);

  // Whole milliseconds from 1899-12-30, so the day split is exact.
  const std::int64_t totalMs =
      static_cast<std::int64_t>(platform::kUnixEpoch) * platform::kMSecsPerDay + stamp * 1000;
  // A stamp of 90000 is one day and one hour: the day after kUnixEpoch, with 3600000 ms left over.
  return platform::DateTimeFromTimeStamp(totalMs / platform::kMSecsPerDay,
                                         totalMs % platform::kMSecsPerDay);
}

TDateTime xGMTToLocalTime(TDateTime GMTTime) {
  return platform::EncodeDateTime(platform::UtcToLocal(platform::DecodeDateTime(GMTTime)));
}

TDateTime xPEHeaderDateTime(const Text &FileName) {
  return xGMTToLocalTime(xPEHeaderDateTimeUTC(FileName));
}
