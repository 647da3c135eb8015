#include "tests/support/wake_ups.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace test_support {

WakeUps CountWakeUps(pid_t pid) {
  WakeUps count;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  // A thread may end between the listing and the read: it counts as none.
  for (const auto &task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream status(task.path() / "status");
    std::string key;
    long value = 0;
    while (status >> key)
      if (key == "voluntary_ctxt_switches:" && status >> value)
        break;
    count.all += value;
    if (task.path().filename() == std::to_string(pid))
      count.main = value;
  }
  return count;
}

} // namespace test_support
