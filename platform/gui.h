#pragma once
// The small GUI class library the window module is written against: an application object,
// a form made from a stored definition, labels, panels, a timer, the clipboard and a message
// box. The classes here hold the state and skip writes that change nothing; a back end (win32/,
// x11/, or a test double) supplies the real windows through the peer interfaces below.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "platform/text.h"

namespace platform {

// System colours, as the back end resolves them.
inline constexpr Colour kClBtnFace = 0xFF00000F;
inline constexpr Colour kClWindowText = 0xFF000008;
inline constexpr Colour kClActiveCaption = 0xFF000002;
inline constexpr bool IsSystemColour(Colour c) {
  return (c & 0xFF000000u) != 0;
}

struct Font {
  std::u16string name = u"Tahoma";
  int height = -11; // negative: character height in pixels
  Colour colour = kClWindowText;
};

// Magnifier: a picture of a square of screen pixels, enlarged (MagnifiedView below). Not
// clickable; assistive technology hears it as a label named by the form's describe.
enum class ControlKind { Label, Panel, Timer, Magnifier };
enum class Alignment { Left, Center };
enum class Cursor { Default, HandPoint };

// One row of a form's stored definition. Events are bound by handler name.
struct ControlDef {
  std::string name;
  ControlKind kind = ControlKind::Label;
  int left = 0, top = 0, width = 0, height = 0;
  Text caption;
  Font font;
  Alignment alignment = Alignment::Left;
  bool autoSize = false; // labels: the size follows the text
  Cursor cursor = Cursor::Default;
  Colour colour = kClBtnFace; // panels: the fill
  int tabOrder = 0;
  unsigned interval = 0; // timers: milliseconds
  bool enabled = true;   // timers
  std::string onClick;   // labels and panels
  std::string onTimer;   // timers
  // Labels and panels: a click of the secondary (right) button, released inside the control.
  // A back end that offers none never calls it.
  std::string onContextClick;
};

struct FormDef {
  std::string name;
  Text caption;
  int clientWidth = 0, clientHeight = 0;
  int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0; // outer size constraints
  Font font;
  Colour colour = kClBtnFace;
  bool keyPreview = false;
  // A taskbar button of its own (Windows: an unowned window) rather than the application's.
  bool ownTaskbarButton = false;
  std::string onCreate, onKeyPress;
  std::vector<ControlDef> controls;
};

// Layout rules both back ends follow.
// A size held within its constraints; a constraint of 0 is none.
inline int Constrain(int size, int minimum, int maximum) {
  if (minimum > 0 && size < minimum)
    size = minimum;
  if (maximum > 0 && size > maximum)
    size = maximum;
  return size;
}
// The text an auto-sized label is measured by: an empty caption, or a lone '&', still keeps
// one line's height, as on Windows.
inline Text MeasuredCaption(const Text &caption) {
  return caption.empty() || caption == u"&" ? caption + u' ' : caption;
}

struct Point {
  std::int32_t x = 0, y = 0;
};

// What a magnifier control shows: a square of screen pixels, each drawn as a cell of `zoom` x
// `zoom` device pixels, with the squares of `outlines` framed. MagnifiedPicture
// (platform/magnified_picture.h) turns it into the device pixels every back end shows, so
// both builds draw the same picture; a back end only puts that picture on the screen.
struct MagnifiedView {
  int side = 0;                 // pixels a row; 0: nothing to show yet (the control's fill)
  std::vector<Colour> pixels;   // side * side, row by row from the top left
  int zoom = 1;                 // device pixels a cell's side, >= 1
  bool grid = false;            // a thin line between cells
  std::vector<Square> outlines; // in cells of the square: {8, 8, 5} frames the middle 5 x 5
  bool operator==(const MagnifiedView &) const = default;
};

// Keys that command rather than type: the arrows (with or without Shift), C, 1, 2, 3 with
// Control, and F2 and Escape bare (no Shift, Control, Alt or the logo key). Nothing else arrives
// this way. Escape also types U+001B where the platform makes it a character (both builds do):
// then the character reaches onKeyPress first, as for Ctrl+C.
enum class Key { Left, Right, Up, Down, C, Digit1, Digit2, Digit3, F2, Escape };
struct KeyStroke {
  Key key;
  bool shift = false;
  bool control = false;
};

// What assistive technology is told about a control; decided here, once, so every back end
// says the same words.
enum class AccessibleRole { Frame, PushButton, Label, Dialog };
struct AccessibleInfo {
  AccessibleRole role = AccessibleRole::Label;
  Text name;
  Text action; // the default action's name ("Copy"); empty: none
};

// --- What a back end implements ----------------------------------------------------------

class ControlPeer {
public:
  virtual ~ControlPeer() = default;
  virtual void SetText(const Text &text) = 0;
  virtual void SetColour(Colour colour) = 0;     // panels
  virtual void SetFontColour(Colour colour) = 0; // panels
  // Magnifiers: show `view`, drawn as MagnifiedPicture draws it at the control's top left, one
  // picture pixel to one physical screen pixel, never scaled to the display's density (the
  // definition's width and height are side * zoom: 21 x 21 cells at zoom 8 in 168 x 168). A
  // view of side 0 shows the definition's colour. Repaint only now or when the system asks.
  // Called only when the view changed. By default nothing is shown.
  virtual void SetMagnified(const MagnifiedView &view) { (void)view; }
};

// A control's events beyond its definition's data. Either may be empty.
struct ControlEvents {
  std::function<void()> onClick;
  std::function<void()> onContextClick; // the secondary button, as onClick is for the first
};

class TimerPeer {
public:
  virtual ~TimerPeer() = default;
  virtual void SetEnabled(bool enabled) = 0;
};

class FormPeer {
public:
  virtual ~FormPeer() = default;
  virtual void SetCaption(const Text &caption) = 0;
  virtual std::unique_ptr<ControlPeer> CreateControl(const ControlDef &def,
                                                     std::function<void()> onClick) = 0;
  virtual std::unique_ptr<TimerPeer> CreateTimer(const ControlDef &def,
                                                 std::function<void()> onTimer) = 0;
  // A back end that offers more than the click takes this one; by default the secondary
  // button does nothing.
  virtual std::unique_ptr<ControlPeer> CreateControlWithEvents(const ControlDef &def,
                                                               ControlEvents events) {
    return CreateControl(def, std::move(events.onClick));
  }
  // Maps the form. An owned form (Backend::CreateOwnedForm) is placed beside its owner each
  // time it is shown and takes the keyboard focus.
  virtual void Show() = 0;
  // Unmaps the form; Show brings it back as it was. Its controls keep their state, and no
  // event of it reaches the program meanwhile. By default a form cannot hide.
  virtual void Hide() {}
  // Something happened to the user (locked, copied): tell assistive technology, once.
  virtual void Announce(const Text &text) { (void)text; }
};

struct FormEvents {
  std::function<void(char16_t &key)> onKeyPress; // characters only, not bare keys
  // The user closed the form (close box, the desktop's close key). The main form's ends the
  // program; an owned form's hides it. The back end has already taken the window off screen.
  std::function<void()> onClose;
  // While the form has the keyboard focus and no modal window is open. Never instead of a
  // character: a key that also makes one (Ctrl+C, U+0003 on Windows) reaches onKeyPress first.
  std::function<void(const KeyStroke &)> onCommandKey;
  // Asked by a back end only when assistive technology asks, never per tick otherwise. A
  // control's action is its onClick.
  std::function<AccessibleInfo(const std::string &control)> describe;
};

class Backend {
public:
  virtual ~Backend() = default;
  virtual std::unique_ptr<FormPeer> CreateForm(const FormDef &def, FormEvents events) = 0;
  // A second window that belongs to `owner` (the main form), made hidden:
  //   - its own title (def.caption) and fixed size (the constraints, as for any form);
  //   - no taskbar button of its own, and kept above its owner where the desktop does that
  //     (Windows: an owned window; X11: WM_TRANSIENT_FOR);
  //   - each Show places its frame beside the owner's: right of it, top edges level, or left
  //     of it when the right has no room on the owner's monitor;
  //   - hidden when its owner is (minimised, closed); the owner's closing ends the program,
  //     and with it this form;
  //   - onKeyPress and onCommandKey while it has the focus, as for the main form.
  // The owner outlives it. By default the back end makes an ordinary form.
  virtual std::unique_ptr<FormPeer> CreateOwnedForm(const FormDef &def, FormEvents events,
                                                    FormPeer &owner) {
    (void)owner;
    return CreateForm(def, std::move(events));
  }
  // Dispatches events until the main form closes.
  virtual void Run() = 0;
  virtual void Terminate() = 0;

  // The whole desktop's device context, released when the owner is destroyed.
  virtual std::unique_ptr<ScreenContext> GetDesktopDC() = 0;
  virtual bool GetPhysicalCursorPos(Point &position) = 0;
  // Moves the pointer by physical pixels from where it is, held within the desktop (the union
  // of the monitors). False where a client cannot move it (a Wayland session).
  virtual bool MovePointerBy(int dx, int dy) = 0;

  virtual void ClipboardClear() = 0;
  virtual void ClipboardSetText(const Text &text) = 0;
  // Modal; returns when the user closes it. Timers keep firing meanwhile.
  virtual void ShowMessage(const Text &title, const Text &text) = 0;
  // The application's default title: the executable's file name cut at its first dot, every
  // character after the first in lower case.
  virtual Text DefaultTitle() = 0;
};

// The back end this build links with (Win32, X11). Throws when it cannot start, for want of a
// display or a font.
Backend &DefaultBackend();

// Tells the user why the program cannot go on, where this build's users look: one line on
// stderr (X11), a message box (Windows). Works without a back end.
void ReportFatalError(const std::string &message) noexcept;

} // namespace platform
