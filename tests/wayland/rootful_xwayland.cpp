#include "rootful_xwayland.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <stdexcept>

RootfulXwayland::RootfulXwayland(const std::string &log) {
  // Xwayland picks a free display number itself and writes it to -displayfd once clients can
  // connect: no guessing among the displays of other sessions on this machine.
  int fds[2];
  if (pipe(fds) != 0)
    throw std::runtime_error("pipe failed");
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  test_support::SpawnOptions options;
  options.outputFile = log;
  try {
    server_ = std::make_unique<test_support::ChildProcess>(
        std::vector<std::string>{MSW_XWAYLAND, "-displayfd", std::to_string(fds[1]), "-noreset"},
        options);
  } catch (...) {
    close(fds[0]);
    close(fds[1]);
    throw;
  }
  close(fds[1]);
  std::string number;
  char c = 0;
  pollfd p{fds[0], POLLIN, 0};
  while (poll(&p, 1, 30000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
    number += c;
  close(fds[0]);
  if (number.empty())
    throw std::runtime_error("the rootful Xwayland did not start; see " + log);
  display_ = ":" + number;
}
