#pragma once
// The lines the program writes on stderr about the screen cast, as the user reads them after
// the prefix: one copy for every suite that checks them.
namespace program_lines {

inline constexpr const char *kPrefix = "mSwatchet: ";
inline constexpr const char *kAsking = "asking for permission to share the screen";
inline constexpr const char *kRefused = "screen sharing was refused; samples stay white";
inline constexpr const char *kEnded = "screen sharing ended; samples stay white";
inline constexpr const char *kNoPortal =
    "no screen-cast portal on this Wayland session; samples stay white";
inline constexpr const char *kNoPointer =
    "the screen-cast portal gives no pointer position; samples stay white";
inline constexpr const char *kNoPointerData =
    "the screen cast carries no pointer position; samples stay white";
inline constexpr const char *kPointerElsewhere =
    "the pointer is on no shared monitor; samples stay white until it is";
inline constexpr const char *kNoPicture =
    "the screen cast sends no picture for now; samples stay white until it does";
inline constexpr const char *kPerMonitor =
    "the screen-cast portal gives no monitor positions; coordinates are per monitor";
inline constexpr const char *kCastFailed = "the screen cast failed: "; // then its words

} // namespace program_lines
