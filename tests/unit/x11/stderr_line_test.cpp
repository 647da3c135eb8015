/*
 * Checks the writer of message lines by giving it the write end of a pipe and reading back what
 * arrives. One test looks at the text of a single line, the other at whether lines from threads
 * writing at once stay unmixed.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/x11/core/stderr_line.h"

namespace {

using platform::x11::WriteLineTo;

TEST(StderrLine, OneLineWithItsBreaksAsSpaces) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Each break character becomes its own space, so \r\n leaves two; the only newline is the one
  // that ends the line.
  WriteLineTo(fds[1], "the screen cast failed: two\nlines\r\n; samples stay white");
  close(fds[1]);
  char buffer[256];
  const ssize_t got = read(fds[0], buffer, sizeof buffer);
  close(fds[0]);
  ASSERT_GT(got, 0);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(got)),
            "mSwatchet: the screen cast failed: two lines  ; samples stay white\n");
}

TEST(StderrLine, LinesFromSeveralThreadsStayWhole) {
  // Longer than a pipe writes whole on its own (4096 bytes), from threads at once.
  constexpr int kThreads = 6, kLines = 40;
  constexpr std::size_t kLength = 10000;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string received;
  // The reader must run alongside the writers: they send about 2.4 MB, far more than a pipe holds,
  // and would block for ever if reading began after the joins.
  std::thread reader([&] {
    char buffer[65536];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;)
      received.append(buffer, static_cast<std::size_t>(got));
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t)
    writers.emplace_back([&, t] {
      const std::string message(kLength, static_cast<char>('a' + t));
      for (int i = 0; i < kLines; ++i)
        WriteLineTo(fds[1], message);
    });
  for (std::thread &w : writers)
    w.join();
  // read returns 0 only once the write end is closed, so this has to come after the writers finish
  // and before the reader is joined.
  close(fds[1]);
  reader.join();
  close(fds[0]);

  std::map<char, int> whole;
  int broken = 0;
  std::istringstream lines(received);
  for (std::string line; std::getline(lines, line);) {
    const std::string prefix = "mSwatchet: ";
    // The length is tested first, so back() is not reached on an empty line. After the prefix each
    // character must equal the last one, which shows up any mixing of two threads' letters.
    const bool ok = line.size() == prefix.size() + kLength && line.rfind(prefix, 0) == 0 &&
                    line.find_first_not_of(line.back(), prefix.size()) == std::string::npos;
    ok ? ++whole[line.back()] : ++broken;
  }
  EXPECT_EQ(broken, 0);
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(whole[static_cast<char>('a' + t)], kLines) << "thread " << t;
}

} // namespace
