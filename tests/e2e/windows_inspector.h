#pragma once
// The Windows inspector (inspect_win32.exe) as the end-to-end suites run it under Wine, and
// the tab-separated lines it answers with.
#include <memory>
#include <string>
#include <vector>

#include "tests/support/process.h"

std::vector<std::string> InspectorCommand(std::vector<std::string> args);
test_support::Env InspectorEnv();
// The inspector listening to the program's MSAA events as a screen reader would, once it says
// it is ready (nullptr if it never does within a minute). Its lines are in Out().
std::unique_ptr<test_support::ChildProcess> StartListener();
// Its output's lines, without Windows line ends.
std::vector<std::string> Lines(const std::string &out);
// One line's tab-separated fields.
std::vector<std::string> Fields(const std::string &line);
