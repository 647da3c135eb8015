#pragma once
// A form as a top-level window: its frame and size limits, background, icon and font; key
// presses and closing go to the portable layer. It also hosts the timers of its controls.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/gui.h"
#include "platform/win32/gdi_handles.h"
#include "platform/win32/system_handles.h"
#include "platform/win32/window_object.h"

namespace platform::win32 {

class FormWindow final : public FormPeer, private WindowObject {
public:
  // def.ownTaskbarButton: an unowned window with its own taskbar button; otherwise owned by
  // the hidden application window.
  FormWindow(const FormDef &def, FormEvents events);
  // A window owned by `owner`'s: above it, hidden and shown with it by the system, no taskbar
  // button; made hidden, placed beside the owner at each Show.
  FormWindow(const FormDef &def, FormEvents events, const FormWindow &owner);
  ~FormWindow() override;

  void SetCaption(const Text &caption) override;
  std::unique_ptr<ControlPeer> CreateControl(const ControlDef &def,
                                             std::function<void()> onClick) override;
  std::unique_ptr<ControlPeer> CreateControlWithEvents(const ControlDef &def,
                                                       ControlEvents events) override;
  std::unique_ptr<TimerPeer> CreateTimer(const ControlDef &def,
                                         std::function<void()> onTimer) override;
  void Show() override;
  void Hide() override;
  void Announce(const Text &text) override;

  using WindowObject::Handle;

  // Timers of this window, for FormTimer. The form must outlive them, as TForm ensures.
  UINT_PTR AddTimer(std::function<void()> onTimer);
  void RunTimer(UINT_PTR id, unsigned interval, bool running);
  void RemoveTimer(UINT_PTR id) noexcept;

private:
  FormWindow(const FormDef &def, FormEvents events, HWND owner);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Closed();
  // The forms this one owns go with it when it is minimised and come back when it is restored,
  // as on Windows itself; Wine leaves them on screen.
  void FollowOwner(bool ownerShown);
  LRESULT AnswerAnnouncement(LONG id, WPARAM wParam);
  int ControlId(const ControlDef &def) const;

  FormEvents events_;
  HWND owner_; // another form's window, or null
  int minWidth_, minHeight_, maxWidth_, maxHeight_;
  Colour colour_;
  std::vector<std::string> controlNames_;
  FontObject font_;
  Icon bigIcon_, smallIcon_;
  std::map<UINT_PTR, std::function<void()>> timers_;
  UINT_PTR nextTimerId_ = 1;
  std::vector<Text> announcements_; // the last ones, by alert object id - 1
  LONG nextAnnouncement_ = 0;
  bool closed_ = false;
  bool hiddenWithOwner_ = false; // shown, but off the screen while the owner is minimised
};

// The first form still open, or null: what message boxes and the clipboard fall back to.
HWND MainFormWindow();

} // namespace platform::win32
