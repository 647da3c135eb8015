#pragma once
// The magnifier as a child window of class "TMagnifier" whose text is its caption: the picture
// of the last view it was given, one picture pixel to one screen pixel from its top left, on
// the definition's fill.
// Never focused, never clicked; a screen reader finds a graphic described in words.
#include <functional>

#include "platform/gui.h"
#include "platform/magnified_picture.h"
#include "platform/win32/accessible_object.h"
#include "platform/win32/window_object.h"

namespace platform::win32 {

class MagnifierWindow final : public ControlPeer, private WindowObject {
public:
  // describe: what assistive technology is told; null: nothing beyond the system's own.
  MagnifierWindow(HWND form, int id, const ControlDef &def,
                  std::function<AccessibleInfo()> describe);
  ~MagnifierWindow() override;

  void SetText(const Text &text) override; // the window text only: a magnifier draws none
  void SetColour(Colour colour) override;
  void SetFontColour(Colour) override {}
  void SetMagnified(const MagnifiedView &view) override;

private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Paint();
  LRESULT AnswerAccessibility(WPARAM wParam);

  Colour fill_;
  Picture picture_;
  std::vector<std::uint32_t> bits_; // picture_ as a DIB holds it: 0x00RRGGBB
  std::function<AccessibleInfo()> describe_;
  // Made when assistive technology first asks; held while clients may still call it.
  AccessibleObject *accessible_ = nullptr;
};

} // namespace platform::win32
