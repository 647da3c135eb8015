#pragma once
// Labels and panels as child windows of the form: class "TLabel" or "TPanel", control ID
// 1 + index in the definition, window text = caption, so other programs can find and read
// them. They never take the focus; the form keeps it for its key presses.
#include <functional>

#include "platform/gui.h"
#include "platform/win32/accessible_object.h"
#include "platform/win32/gdi_handles.h"
#include "platform/win32/window_object.h"

namespace platform::win32 {

class ControlWindow final : public ControlPeer, private WindowObject {
public:
  // formColour: what a label's background shows, the form's own colour.
  // describe: what assistive technology is told; null: nothing beyond the system's own.
  ControlWindow(HWND form, int id, const ControlDef &def, Colour formColour, ControlEvents events,
                std::function<AccessibleInfo()> describe);
  ~ControlWindow() override;

  void SetText(const Text &text) override;
  void SetColour(Colour colour) override;
  void SetFontColour(Colour colour) override;

private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Paint();
  // A button went up after going down here: capture ends, and inside the control it clicks.
  void ReleasedOn(LPARAM lParam, const std::function<void()> &handler);
  void PaintLabel(HDC dc, RECT rect) const;
  void PaintPanel(HDC dc, RECT rect) const;
  void FitToText();
  void ResizeQuietly(int width, int height);
  void Repaint();
  LRESULT AnswerAccessibility(WPARAM wParam);
  AccessibleAnswer Answer() const;
  void CompareName();

  ControlKind kind_;
  Alignment alignment_;
  bool autoSize_;
  bool handCursor_;
  Text text_;
  Colour colour_;     // panels: the fill
  Colour fontColour_; // the text
  Colour background_; // labels: the form's colour
  FontObject font_;
  std::function<void()> onClick_;
  std::function<void()> onContextClick_;
  std::function<AccessibleInfo()> describe_;
  // Made when assistive technology first asks; held while clients may still call it.
  AccessibleObject *accessible_ = nullptr;
  Text spokenName_;             // the name last given or announced as changed
  bool pressed_ = false;        // the primary button went down here
  bool contextPressed_ = false; // the secondary one
};

} // namespace platform::win32
