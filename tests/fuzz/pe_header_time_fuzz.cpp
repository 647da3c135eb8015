// The PE header reader on arbitrary files. It may only answer with the link time found where
// the header says, or refuse with EReadError or EParserError; anything else escapes and
// counts as a crash.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/errors.h"
#include "q27/exe_info_internal.h"
#include "scratch_file.h"

namespace {

void Require(bool condition) {
  if (!condition)
    std::abort();
}

std::uint32_t Le32(const std::uint8_t *p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

enum class Outcome { Time, ReadError, ParserError };

struct Expected {
  Outcome outcome;
  std::uint32_t stamp = 0;
};

// Worked out from the bytes: DOS header, e_lfanew (a negative one leaves reading at 64),
// then 248 bytes of NT headers starting with "PE\0\0".
Expected Expect(const std::uint8_t *data, std::size_t size) {
  constexpr std::size_t kDos = 64, kNt = 248;
  if (size < kDos)
    return {Outcome::ReadError};
  if (data[0] != 'M' || data[1] != 'Z')
    return {Outcome::ParserError};
  const auto lfanew = static_cast<std::int32_t>(Le32(data + 0x3C));
  const std::size_t nt = lfanew < 0 ? kDos : static_cast<std::size_t>(lfanew);
  if (nt > size || size - nt < kNt)
    return {Outcome::ReadError};
  if (Le32(data + nt) != 0x00004550)
    return {Outcome::ParserError};
  return {Outcome::Time, Le32(data + nt + 8)};
}

ScratchFile *scratch = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  scratch = new ScratchFile;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  scratch->Fill(data, size);
  const Expected expected = Expect(data, size);
  try {
    const TDateTime t = xPEHeaderDateTimeUTC(scratch->Path());
    Require(expected.outcome == Outcome::Time);
    // Whole seconds after 1970-01-01; a millisecond off would be a fault.
    const double seconds = (t - 25569.0) * 86400.0;
    Require(std::fabs(seconds - expected.stamp) < 1e-3);
  } catch (const EReadError &) {
    Require(expected.outcome == Outcome::ReadError);
  } catch (const EParserError &) {
    Require(expected.outcome == Outcome::ParserError);
  }
  return 0;
}
