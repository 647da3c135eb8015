/*
 * Runs the Windows build under Wine as a ProgramUnderTest and reads its window through a separate
 * inspector program. Start prepares the Wine prefix, launches the program and polls ReadWindow
 * until the window answers; Stop ends the child and then the prefix's wineserver. The Read methods
 * pass a keyword to Inspect, which runs the inspector and splits its output into lines for them to
 * parse. The same env_ goes to every command, so that they all work in one prefix.
 */
#include <sstream>
#include <stdexcept>

#include "tests/support/process.h"
#include "tests/support/program_under_test.h"
#include "window/fswatchet.h"

// After the portable headers: Xlib's macros (None, KeyPress) clash with them.
#include "tests/support/x_session.h"

using test_support::ChildProcess;
using test_support::RunCapture;
using test_support::RunResult;

namespace {

// Controls are numbered from 1 in the order of the window's stored definition.
std::string ControlName(int id) {
  const auto &controls = Form_mSwatchDefinition().controls;
  // Id 1 is controls[0]. An id outside the range still gets a name, such as "?0", instead of
  // indexing out of bounds.
  if (id < 1 || id > static_cast<int>(controls.size()))
    return "?" + std::to_string(id);
  return controls[static_cast<size_t>(id - 1)].name;
}

class WindowsProgram : public ProgramUnderTest {
public:
  WindowsProgram(std::string exe, std::string inspector, const std::string &prefix,
                 std::string loader, const std::string &arch)
      : exe_(std::move(exe)), inspector_(std::move(inspector)),
        wine_(std::move(loader)), env_{{"WINEPREFIX", prefix},
                                       {"WINEDEBUG", "-all"},
                                       {"WINEDLLOVERRIDES", "mscoree,mshtml="},
                                       {"WINEARCH", arch},
                                       {"WINELOADER", wine_}} {}
  ~WindowsProgram() override { Stop(); }

  std::string Name() const override { return "windows"; }

  void Start() override {
    // A new prefix is made on first use, which takes a while; do it before the clock starts.
    RunCapture({wine_, "wineboot", "-i"}, env_, 180);
    test_support::SpawnOptions options;
    options.env = env_;
    child_ = std::make_unique<ChildProcess>(std::vector<std::string>{wine_, exe_}, options);
    // ReadWindow is empty until the inspector finds the window. On a timeout child_ stays set, so
    // Stop or the destructor still ends it.
    if (!WaitFor([this] { return ReadWindow().has_value(); }, 60))
      throw std::runtime_error("the program's window did not appear");
  }

  void Stop() override {
    // A second call, such as the destructor's after an explicit Stop, ends here.
    if (!child_)
      return;
    child_.reset();
    // -k ends the wineserver of the prefix in env_; -w then waits for it to be gone.
    RunCapture({"wineserver", "-k"}, env_, 30);
    RunCapture({"wineserver", "-w"}, env_, 30);
  }

  bool Running() override { return child_ && child_->Running(); }
  pid_t Pid() const override { return child_ ? child_->Pid() : 0; }

  std::optional<WindowState> ReadWindow() override {
    const auto lines = Inspect("window");
    if (!lines)
      return std::nullopt;
    WindowState w;
    for (const std::string &line : *lines) {
      std::istringstream fields(line);
      std::string key;
      fields >> key;
      if (key == "client") {
        fields >> w.clientX >> w.clientY >> w.clientWidth >> w.clientHeight;
      } else if (key == "outer") {
        fields >> w.outerWidth >> w.outerHeight;
      } else if (key == "caption") {
        // Cut from the raw line after "caption " (8 characters), since >> would stop at the
        // caption's first space.
        w.caption = line.size() > 8 ? line.substr(8) : "";
      } else if (const auto tab = line.find('\t'); tab != std::string::npos) {
        // A control's line holds id, box and text with tabs between: id 2, box "10 25 50 41" and
        // text "abc" fill the entries named after controls[1]. Whatever follows the second tab is
        // text, further tabs included.
        const auto tab2 = line.find('\t', tab + 1);
        if (tab2 == std::string::npos)
          continue;
        const std::string name = ControlName(std::stoi(line.substr(0, tab)));
        std::istringstream box(line.substr(tab + 1, tab2 - tab - 1));
        Bounds &b = w.bounds[name];
        box >> b.left >> b.top >> b.width >> b.height;
        w.texts[name] = line.substr(tab2 + 1);
      }
    }
    return w;
  }

  std::optional<SizeLimits> ReadSizeLimits() override {
    const auto lines = Inspect("limits");
    if (!lines)
      return std::nullopt;
    for (const std::string &line : *lines) {
      std::istringstream fields(line);
      std::string key;
      SizeLimits l;
      if (fields >> key >> l.minWidth >> l.minHeight >> l.maxWidth >> l.maxHeight &&
          key == "limits")
        return l;
    }
    return std::nullopt;
  }

  std::optional<MessageState> ReadMessage() override {
    const auto lines = Inspect("message");
    if (!lines)
      return std::nullopt;
    MessageState m;
    for (const std::string &line : *lines) {
      // rfind with position 0 matches only at the start of the line.
      if (line.rfind("title ", 0) == 0)
        m.title = line.substr(6);
      else if (line.rfind("text ", 0) == 0)
        m.text = line.substr(5);
    }
    return m;
  }

  void CloseMessage() override { RunCapture({wine_, inspector_, "ok"}, env_); }

  void MoveTo(int x, int y) override {
    RunCapture({wine_, inspector_, "move", std::to_string(x), std::to_string(y)}, env_);
  }

  std::optional<std::vector<Bounds>> ReadMonitors() override {
    const auto lines = Inspect("monitors");
    if (!lines)
      return std::nullopt;
    std::vector<Bounds> monitors;
    for (const std::string &line : *lines) {
      std::istringstream fields(line);
      std::string key;
      Bounds b;
      if (fields >> key >> b.left >> b.top >> b.width >> b.height && key == "monitor")
        monitors.push_back(b);
    }
    return monitors;
  }

  int Close() override {
    RunCapture({wine_, inspector_, "close"}, env_);
    // -1 here means no child, or one still running when the wait ends. Otherwise it has exited and
    // its own Stop yields the status; child_ stays set, so this class's Stop still ends the
    // wineserver.
    if (!child_ || !WaitFor([this] { return !child_->Running(); }, 10))
      return -1;
    return child_->Stop();
  }

private:
  // The inspector's answer line by line (Wine's console ends them with CR LF), or nothing when
  // it found no such window.
  std::optional<std::vector<std::string>> Inspect(const char *what) {
    const RunResult r = RunCapture({wine_, inspector_, what}, env_);
    if (r.status != 0)
      return std::nullopt;
    std::vector<std::string> out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      // getline splits at LF and leaves the CR, which would otherwise end up in the last field,
      // such as a control's text.
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      out.push_back(line);
    }
    return out;
  }

  // wine_ must stay declared before env_: members are initialised in this order, and env_ takes
  // WINELOADER from wine_.
  std::string exe_, inspector_, wine_;
  test_support::Env env_;
  std::unique_ptr<ChildProcess> child_;
};

} // namespace

std::unique_ptr<ProgramUnderTest> MakeWindowsProgram(const std::string &exe,
                                                     const std::string &inspector,
                                                     const std::string &winePrefix,
                                                     const std::string &wineLoader,
                                                     const std::string &wineArch) {
  return std::make_unique<WindowsProgram>(exe, inspector, winePrefix, wineLoader, wineArch);
}
