#pragma once
// For the end-to-end tests, which cannot see from outside whether the tick rests: where
// MSW_REST_TRACE names a file, each change between resting and awake is appended to it as a
// line, "rest" or "awake". Unset, nothing is written.
namespace platform::x11 {

void TraceRest(bool resting);

} // namespace platform::x11
