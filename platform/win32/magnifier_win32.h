#pragma once
// The magnifier as a child window of class "TMagnifier": the last square it was given, drawn
// pixel for pixel at the largest zoom its box holds, centred; never focused, never clicked.
#include <functional>
#include <vector>

#include "platform/gui.h"
#include "platform/win32/accessible_object.h"
#include "platform/win32/window_object.h"

namespace platform::win32 {

class MagnifierWindow final : private WindowObject {
public:
  MagnifierWindow(HWND form, int id, const ControlDef &def, Colour background,
                  std::function<AccessibleInfo()> describe);
  ~MagnifierWindow();

  // kMagnifiedCells^2 colours, row by row; anything else shows the background only.
  void SetCells(const std::vector<Colour> &cells);
  using WindowObject::Handle;

private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Paint();
  LRESULT AnswerAccessibility(WPARAM wParam);

  Colour background_;
  std::vector<Colour> cells_;
  std::function<AccessibleInfo()> describe_;
  AccessibleObject *accessible_ = nullptr;
};

} // namespace platform::win32
