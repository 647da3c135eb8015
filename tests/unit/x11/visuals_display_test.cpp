// The screen read on servers of other depths than the usual 24 bits: each on a private Xvfb of
// its own, with known pixels painted by a second client.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/x11/backend/backend_x11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Checks that a capture through the backend yields the colours the X server itself reports, at
// five depths. For each depth the test starts a server, connects the backend and a separate
// painter client to it, and maps one small window per known colour, filled with the pixel value
// PixelFor computes. It then reads the middle of each window through the desktop DC and compares
// it with XQueryColor's answer for the same pixel value. The server object has to outlive both
// connections.
extern char **environ;

using namespace platform;

namespace {

// An Xvfb of the given depth, ended with the test.
class PrivateServer {
public:
  explicit PrivateServer(int depth) {
    int fds[2];
    if (pipe(fds) != 0)
      return;
    // The child inherits the pipe's write end under the same descriptor number, so that number can
    // go on its command line.
    const std::string screen = "320x240x" + std::to_string(depth);
    const std::string displayFd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd", displayFd,   "-screen",
                                     "0",    screen,       "-nolisten", "tcp"};
    // These pointers lead into the strings of args, which must stay unchanged until the spawn; the
    // list ends with a null pointer.
    std::vector<char *> argv;
    for (std::string &a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // A failed spawn leaves the pid unspecified, so it is reset to keep the destructor from
    // signalling some other process.
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy of the write end closed, a child that exits without writing gives end
    // of file here instead of a read that blocks forever.
    close(fds[1]);
    char number[16] = "";
    ssize_t got = 0, n;
    while (got < static_cast<ssize_t>(sizeof number) - 1 &&
           (n = read(fds[0], number + got, sizeof number - 1 - got)) > 0) {
      got += n;
      if (number[got - 1] == '\n')
        break;
    }
    close(fds[0]);
    // The last byte read, the newline, is dropped: "42\n" gives ":42".
    if (got > 0 && number[0] != '\n')
      name_ = ":" + std::string(number, static_cast<std::size_t>(got - 1));
  }
  ~PrivateServer() {
    // Passing -1 to kill would signal every process it may reach, hence the check. The wait reaps
    // the child, so it is gone before the next depth starts.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  // A copy would end the same process twice.
  PrivateServer(const PrivateServer &) = delete;
  PrivateServer &operator=(const PrivateServer &) = delete;

  const std::string &Name() const { return name_; } // empty when it did not start

private:
  pid_t pid_ = -1;
  std::string name_;
};

// The nearest pixel value of the server's visual to an 8-bit colour: each channel cut to its
// width (colour-mapped visuals: an index).
unsigned long PixelFor(const Visual &visual, int depth, Colour colour, int index) {
  // Indices 0 to 8 give 7, 36 and so on up to 239, distinct even within 8 bits.
  if (visual.red_mask == 0)
    return static_cast<unsigned long>(index * 29 + 7) & ((1ul << depth) - 1);
  unsigned long pixel = 0;
  const unsigned long masks[] = {visual.red_mask, visual.green_mask, visual.blue_mask};
  // Red sits in the lowest byte of a Colour. With a red mask of 0xF800 the shift is 11 and max is
  // 31, so red 200 gives 200 * 31 / 255 = 24, stored as 0xC000.
  for (int channel = 0; channel < 3; ++channel) {
    const unsigned long mask = masks[channel];
    const int shift = std::countr_zero(mask);
    const unsigned long max = mask >> shift;
    const unsigned long value = (colour >> (8 * channel)) & 0xFF;
    pixel |= (value * max / 255) << shift;
  }
  return pixel;
}

TEST(Visuals, ColoursReadAsTheServerReportsThem) {
  constexpr Colour kKnown[] = {0xFFFFFF, 0x000000, 0x0000FF, 0x00FF00, 0xFF0000,
                               0x808080, 0x3264C8, 0x3165C6, 0x563412};
  for (const int depth : {8, 15, 16, 24, 30}) {
    SCOPED_TRACE("depth " + std::to_string(depth));
    const PrivateServer server(depth);
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    x11::X11Backend backend(server.Name().c_str());
    Display *painter = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(painter, nullptr);
    const int screen = DefaultScreen(painter);
    ASSERT_EQ(DefaultDepth(painter, screen), depth);

    std::vector<unsigned long> pixels;
    for (int i = 0; i < static_cast<int>(std::size(kKnown)); ++i) {
      pixels.push_back(PixelFor(*DefaultVisual(painter, screen), depth, kKnown[i], i));
      const Window w = XCreateSimpleWindow(painter, RootWindow(painter, screen), i * 20, 0, 20, 20,
                                           0, 0, pixels.back());
      XMapWindow(painter, w);
    }
    // The backend reads over another connection, so the server must have handled the painter's
    // requests before the first capture.
    XSync(painter, False);

    const auto dc = backend.GetDesktopDC();
    for (int i = 0; i < static_cast<int>(pixels.size()); ++i) {
      XColor server{};
      server.pixel = pixels[i];
      XQueryColor(painter, DefaultColormap(painter, screen), &server);
      // The expectation comes from the server, not from kKnown, because narrow channels lose bits
      // and a colour map may hold anything. XColor channels have 16 bits, of which the top 8 are
      // kept.
      const Colour expected = static_cast<Colour>(server.red >> 8) |
                              static_cast<Colour>(server.green >> 8) << 8 |
                              static_cast<Colour>(server.blue >> 8) << 16;
      const auto capture = dc->NewCapture(1);
      // Window 3 covers x 60 to 79 and is sampled at 70, clear of its neighbours.
      ASSERT_TRUE(dc->Copy(*capture, i * 20 + 10, 10));
      EXPECT_EQ(capture->Pixel(0, 0), expected) << std::hex << "pixel 0x" << pixels[i];
    }
    XCloseDisplay(painter);
  }
}

} // namespace
