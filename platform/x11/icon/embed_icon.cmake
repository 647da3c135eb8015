# cmake -DINPUT=<file.ico> -DOUTPUT=<file.cpp> -P embed_icon.cmake
# Writes a source file defining MainIconFile() over the bytes of INPUT (none if it is missing).
set(bytes "")
set(size 0)
if(EXISTS "${INPUT}")
  file(READ "${INPUT}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
endif()
file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT}; do not edit.
#include \"platform/x11/icon/main_icon.h\"

namespace platform::x11 {

namespace {
const unsigned char kBytes[] = {
${bytes}0};
} // namespace

std::span<const unsigned char> MainIconFile() {
  return {kBytes, ${size}};
}

} // namespace platform::x11
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
