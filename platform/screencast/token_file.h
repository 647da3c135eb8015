#pragma once
// The portal's restore token, kept between runs so that the user is asked only once. It lets
// this user's programs record the screen without asking: readable by the user alone.
#include <optional>
#include <string>

namespace platform::screencast {

// $XDG_STATE_HOME/mSwatchet/screencast-token, or under ~/.local/state; empty when neither
// variable names a folder.
std::string TokenPath();

// Nothing when the file is missing, unreadable or holds anything but one token (a line of up
// to 256 printable characters): then the user is asked again.
std::optional<std::string> ReadToken(const std::string &path);
// Creates the folders (0700) and replaces the file (0600) whole. False when it could not, with
// errno saying why (ENOENT: no path; EINVAL: not a token).
bool WriteToken(const std::string &path, const std::string &token);

} // namespace platform::screencast
