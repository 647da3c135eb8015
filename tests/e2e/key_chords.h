#pragma once
// Keys pressed with modifiers held, through XTest, as a user's chord: "Control_L" down, "c"
// down and up, "Control_L" up.
#include <string>
#include <vector>

#include "tests/support/x_session.h"

void TypeChord(XSession &x, const std::vector<std::string> &modifiers, const std::string &key);
