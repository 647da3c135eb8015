#pragma once
// Labels and panels as X child windows. Each keeps its text in WM_NAME and its name in
// _MSW_CONTROL_NAME, paints through a back buffer, and repaints only when what it shows changes
// or the server asks (Expose).
#include <functional>
#include <memory>
#include <string>

#include "platform/gui.h"
#include "platform/magnified_picture.h"
#include "platform/x11/windows/magnifier_x11.h"
#include "platform/x11/windows/painter.h"
#include "platform/x11/windows/session.h"

namespace platform::x11 {

struct ControlLook {
  std::string name;
  ControlKind kind = ControlKind::Label; // a panel: filled, framed, caption centred
  Box box;
  Text text;
  Font font;
  Alignment alignment = Alignment::Left;
  bool autoSize = false;    // labels: the window takes the text's size
  bool accelerators = true; // '&' marks an accelerator, as in Windows captions
  bool handCursor = false;
  bool pushButton = false;        // panels: drawn sunken while a click is held down on it
  Colour colour = kClBtnFace;     // panels: the fill
  Colour background = kClBtnFace; // labels: the parent's colour behind the text
};

ControlLook LookOf(const ControlDef &def, Colour formColour);

class ControlWindow final : public ControlPeer, private EventTarget {
public:
  ControlWindow(Session &session, Window parent, Window topLevel, ControlLook look,
                std::function<void()> onClick)
      : ControlWindow(session, parent, topLevel, std::move(look),
                      ControlEvents{std::move(onClick), nullptr}) {}
  ControlWindow(Session &session, Window parent, Window topLevel, ControlLook look,
                ControlEvents events);
  ~ControlWindow() override;
  ControlWindow(const ControlWindow &) = delete;
  ControlWindow &operator=(const ControlWindow &) = delete;

  void SetText(const Text &text) override;
  void SetColour(Colour colour) override;
  void SetFontColour(Colour colour) override;
  void SetMagnified(const MagnifiedView &view) override;

  Window Handle() const { return window_.Get(); }

private:
  void HandleEvent(XEvent &event) override;
  // Lays the text out again; an auto-sized label takes the text's size.
  void LayOutText();
  void Render();
  bool Inside(const XButtonEvent &button) const {
    return button.x >= 0 && button.y >= 0 && button.x < look_.box.width &&
           button.y < look_.box.height;
  }

  Session &session_;
  ControlLook look_;
  FontFace &face_;
  Colour fontColour_;
  std::function<void()> onClick_, onContextClick_;
  WindowOwner window_;
  BackBuffer buffer_;
  TextLayout text_;
  HeldColour fill_, ink_, light_, shadow_;
  // Magnifiers: what they show, drawn by the server where it can, else from the picture.
  MagnifiedView view_;
  std::unique_ptr<MagnifierPainter> magnifier_;
  Picture picture_;
  std::vector<char> pictureMemory_;
  bool pressed_ = false, contextPressed_ = false;
};

} // namespace platform::x11
