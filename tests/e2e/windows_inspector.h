#pragma once
// The Windows inspector (inspect_win32.exe) as the end-to-end suites run it under Wine, and
// the tab-separated lines it answers with.
#include <string>
#include <vector>

#include "tests/support/process.h"

std::vector<std::string> InspectorCommand(std::vector<std::string> args);
test_support::Env InspectorEnv();
// Its output's lines, without Windows line ends.
std::vector<std::string> Lines(const std::string &out);
// One line's tab-separated fields.
std::vector<std::string> Fields(const std::string &line);
