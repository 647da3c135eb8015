#pragma once
// A C++ exception must not unwind through the system's frames between DispatchMessage and a
// window procedure. Window procedures catch everything, park the first exception here and end
// the message loop; the loop's owner rethrows it on its own side.
namespace platform::win32 {

// Call from inside a catch block.
void ParkCurrentException() noexcept;
// Rethrows a parked exception, if any.
void RethrowParkedException();

} // namespace platform::win32
