#pragma once
// Facts about the running program, gathered once when the library starts.
#include <cstdint>

#include "platform/date_time.h"
#include "platform/text.h"

struct RxApp {
  Text Appversion;         // 1.0.0 (build 0)
  Text Appversion_log;     // 1.0.0.0
  TDateTime AppCompil{};   // build time of the executable, local; 0 when unreadable
  Text AppCompil_str;      // "?" when unreadable
  std::int64_t LaunchId{}; // milliseconds since the system started, at launch
  Text LaunchId_str;
  std::uint32_t ProcId{};
  Text ProcId_str;
  TDateTime LaunchTime{};
};

extern RxApp xApp;

// Run once by the program before its window exists, and once when it ends.
void Q27Startup();
void Q27Shutdown();
