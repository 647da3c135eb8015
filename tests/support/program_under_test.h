#pragma once
// The program as the end-to-end tests drive it: started, read from outside, stopped. One
// implementation per build (the Windows exe under Wine, the native Linux program).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

struct Bounds {
  int left = 0, top = 0, width = 0, height = 0; // in the parent's client pixels
  bool operator==(const Bounds &) const = default;
};

struct WindowState {
  int clientX = 0, clientY = 0, clientWidth = 0, clientHeight = 0;
  int outerWidth = 0, outerHeight = 0;
  std::string caption;
  std::map<std::string, std::string> texts; // control name -> current text
  std::map<std::string, Bounds> bounds;     // control name -> where it is
};

// The sizes the system keeps the window within; 0 where it sets no bound. On X11 these are the
// client sizes the window asks of the window manager, which adds its frame; on Windows the outer
// sizes the window keeps when resized or maximised from outside.
struct SizeLimits {
  int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
  bool operator==(const SizeLimits &) const = default;
};

struct MessageState {
  std::string title, text;
};

class ProgramUnderTest {
public:
  virtual ~ProgramUnderTest() = default;
  virtual std::string Name() const = 0;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual bool Running() = 0;
  virtual pid_t Pid() const = 0; // the process that holds the program's X connection
  virtual std::optional<WindowState> ReadWindow() = 0;
  virtual std::optional<SizeLimits> ReadSizeLimits() = 0;
  virtual std::optional<MessageState> ReadMessage() = 0;
  virtual void CloseMessage() = 0;
  // Moves the window's top-left corner to (x, y) in the program's own screen coordinates.
  virtual void MoveTo(int x, int y) = 0;
  // The monitors as the program's system counts them, primary first; nothing where the system
  // counts only the X screen (X11).
  virtual std::optional<std::vector<Bounds>> ReadMonitors() = 0;
  // Asks the program to close as a user would and waits for it; the exit status, or -1.
  virtual int Close() = 0;
};

std::unique_ptr<ProgramUnderTest> MakeWindowsProgram(const std::string &exe,
                                                     const std::string &inspector,
                                                     const std::string &winePrefix,
                                                     const std::string &wineLoader,
                                                     const std::string &wineArch);
// With `outputFile`, the program's stdout and stderr are appended to it.
std::unique_ptr<ProgramUnderTest> MakeLinuxProgram(const std::string &exe,
                                                   const std::string &outputFile = {});
