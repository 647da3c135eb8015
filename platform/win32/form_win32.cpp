#include "platform/win32/form_win32.h"

#include <algorithm>
#include <utility>

#include "platform/errors.h"
#include "platform/win32/application_window.h"
#include "platform/win32/command_keys.h"
#include "platform/win32/controls_win32.h"
#include "platform/win32/fonts_win32.h"
#include "platform/win32/magnifier_win32.h"
#include "platform/win32/window_placement.h"

namespace platform::win32 {

namespace {

// In order of creation, so the front is the oldest form still open. The pointers do not own the
// forms.
std::vector<FormWindow *> openForms;

// A command key that waits behind its character: wParam the key, lParam bit 0 Shift, bit 1
// Control.
constexpr UINT kCommandKeyMessage = WM_APP + 1;

BOOL CALLBACK CompareName(HWND child, LPARAM) {
  // Sent, not posted: each control has compared its name before the next one is visited.
  SendMessageW(child, kCompareNameMessage, 0, 0);
  return TRUE;
}

bool Held(int virtualKey) {
  // The high bit means down and makes the SHORT negative. GetKeyState goes by the messages already
  // taken from the queue, so it matches the key press being handled.
  return GetKeyState(virtualKey) < 0;
}

Icon LoadMainIcon(int widthMetric, int heightMetric) {
  // Without LR_SHARED the icon belongs to the caller and must be destroyed. A missing resource
  // gives null, and the constructor then skips WM_SETICON.
  return Icon(static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON,
                                            GetSystemMetrics(widthMetric),
                                            GetSystemMetrics(heightMetric), LR_DEFAULTCOLOR)));
}

// The outer size: the client size framed, then held within the constraints.
SIZE OuterSize(const FormDef &def, DWORD style, DWORD exStyle) {
  RECT rect{0, 0, def.clientWidth, def.clientHeight};
  // Moves left and top below zero, hence the subtractions: a 300 pixel client with 8 pixels of
  // frame on either side runs from -8 to 308, so 316 wide. The styles must be those passed to
  // Create.
  AdjustWindowRectEx(&rect, style, FALSE, exStyle);
  return {Constrain(rect.right - rect.left, def.minWidth, def.maxWidth),
          Constrain(rect.bottom - rect.top, def.minHeight, def.maxHeight)};
}

// Stands for one entry in the form's timers_: made with the callback, removed with this object.
class FormTimer final : public TimerPeer {
public:
  FormTimer(FormWindow &form, const ControlDef &def, std::function<void()> onTimer)
      : form_(form), id_(form.AddTimer(std::move(onTimer))), interval_(def.interval) {
    SetEnabled(def.enabled);
  }
  ~FormTimer() override { form_.RemoveTimer(id_); }
  FormTimer(const FormTimer &) = delete;
  FormTimer &operator=(const FormTimer &) = delete;

  void SetEnabled(bool enabled) override { form_.RunTimer(id_, interval_, enabled); }

private:
  FormWindow &form_;
  UINT_PTR id_;
  unsigned interval_;
};

} // namespace

HWND MainFormWindow() {
  return openForms.empty() ? nullptr : openForms.front()->Handle();
}

FormWindow::FormWindow(const FormDef &def, FormEvents events)
    : FormWindow(def, std::move(events), nullptr) {}

FormWindow::FormWindow(const FormDef &def, FormEvents events, const FormWindow &owner)
    : FormWindow(def, std::move(events), owner.Handle()) {}

FormWindow::FormWindow(const FormDef &def, FormEvents events, HWND owner)
    : events_(std::move(events)), owner_(owner), minWidth_(def.minWidth), minHeight_(def.minHeight),
      maxWidth_(def.maxWidth), maxHeight_(def.maxHeight), colour_(def.colour),
      font_(CreateFontFor(def.font)), bigIcon_(LoadMainIcon(SM_CXICON, SM_CYICON)),
      smallIcon_(LoadMainIcon(SM_CXSMICON, SM_CYSMICON)) {
  for (const ControlDef &c : def.controls)
    controlNames_.push_back(c.name);

  const Text className = u"T" + FromUtf8(def.name);
  RegisterWindowClass(Wide(className), 0);
  // A second window of fixed size has nothing to maximise, and minimises with its owner. Its
  // frame is the main window's kind, so the same client size gives the same outer size.
  const DWORD style =
      owner_ ? (WS_OVERLAPPEDWINDOW & ~(WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) | WS_CLIPCHILDREN
             : WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  const DWORD exStyle = def.ownTaskbarButton && !owner_ ? WS_EX_APPWINDOW : 0;
  const HWND ownerWindow = owner_ ? owner_ : def.ownTaskbarButton ? nullptr : ApplicationWindow();
  const SIZE size = OuterSize(def, style, exStyle);
  // Fixed pixel sizes: the program declares itself DPI-aware and scales nothing.
  Create(exStyle, Wide(className), Wide(def.caption), style, CW_USEDEFAULT, CW_USEDEFAULT, size.cx,
         size.cy, ownerWindow, nullptr);

  if (bigIcon_.Get())
    SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.Get()));
  if (smallIcon_.Get())
    SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.Get()));
  openForms.push_back(this);
}

FormWindow::~FormWindow() {
  // First, so MainFormWindow no longer returns this window while it is torn down.
  std::erase(openForms, this);
  for (const auto &timer : timers_)
    KillTimer(Handle(), timer.first);
  Destroy(); // before the icons and the font it uses
}

void FormWindow::SetCaption(const Text &caption) {
  SetWindowTextW(Handle(), Wide(caption));
}

int FormWindow::ControlId(const ControlDef &def) const {
  const auto found = std::find(controlNames_.begin(), controlNames_.end(), def.name);
  if (found == controlNames_.end())
    return 0; // not from this form's definition: no ID to match it by
  // The third name gives 3. With duplicate names the first position wins.
  return static_cast<int>(found - controlNames_.begin()) + 1;
}

std::unique_ptr<ControlPeer> FormWindow::CreateControl(const ControlDef &def,
                                                       std::function<void()> onClick) {
  return CreateControlWithEvents(def, {std::move(onClick), nullptr});
}

std::unique_ptr<ControlPeer> FormWindow::CreateControlWithEvents(const ControlDef &def,
                                                                 ControlEvents events) {
  std::function<AccessibleInfo()> describe;
  if (events_.describe)
    describe = [this, name = def.name] { return events_.describe(name); };
  if (def.kind == ControlKind::Magnifier)
    return std::make_unique<MagnifierWindow>(Handle(), ControlId(def), def, std::move(describe));
  return std::make_unique<ControlWindow>(Handle(), ControlId(def), def, colour_, std::move(events),
                                         std::move(describe));
}

std::unique_ptr<TimerPeer> FormWindow::CreateTimer(const ControlDef &def,
                                                   std::function<void()> onTimer) {
  return std::make_unique<FormTimer>(*this, def, std::move(onTimer));
}

void FormWindow::Show() {
  if (owner_) {
    closed_ = false; // an owned form closes and opens again
    MoveBeside(Handle(), owner_);
    // Shown and active, so its keys reach it.
    ShowWindow(Handle(), SW_SHOW);
    SetForegroundWindow(Handle());
    UpdateWindow(Handle());
    return;
  }
  // SW_SHOWDEFAULT: minimised or normal as whoever started the program asked.
  ShowWindow(Handle(), SW_SHOWDEFAULT);
  UpdateWindow(Handle());
}

void FormWindow::Hide() {
  if (!owner_)
    return;
  hiddenWithOwner_ = false; // closed: the owner's restoring brings nothing back
  // The system gives the activation back to the owner, and with it the keys.
  ShowWindow(Handle(), SW_HIDE);
}

void FormWindow::Announce(const Text &text) {
  if (announcements_.empty())
    announcements_.resize(kAnnouncementsKept);
  // The slots form a ring: once all are used, the oldest text is overwritten. Slot 0 is announced
  // as object id 1, because the system's own object ids are zero or negative.
  const LONG index = nextAnnouncement_;
  nextAnnouncement_ = (nextAnnouncement_ + 1) % kAnnouncementsKept;
  announcements_[static_cast<std::size_t>(index)] = text;
  // The standard way to say something happened: an alert event, whose object a screen reader
  // then fetches and reads.
  NotifyWinEvent(EVENT_SYSTEM_ALERT, Handle(), index + 1, CHILDID_SELF);
}

LRESULT FormWindow::AnswerAnnouncement(LONG id, WPARAM wParam) {
  auto *alert = new AccessibleObject(Handle(), [this, id] {
    return AccessibleAnswer{
        ROLE_SYSTEM_ALERT, announcements_[static_cast<std::size_t>(id - 1)], {}, {}};
  });
  NoteAccessibilityInUse();
  const LRESULT result = LresultFromObject(__uuidof(IAccessible), wParam, alert);
  alert->Release();
  return result;
}

UINT_PTR FormWindow::AddTimer(std::function<void()> onTimer) {
  // Ids count up and are not reused, so a late tick of a removed timer cannot reach a newer one.
  const UINT_PTR id = nextTimerId_++;
  timers_.emplace(id, std::move(onTimer));
  return id;
}

void FormWindow::RunTimer(UINT_PTR id, unsigned interval, bool running) {
  if (!Handle())
    return;
  // SetTimer on a running id restarts its countdown. An interval of 0 stops the timer even when
  // running is true.
  if (running && interval > 0) {
    if (!SetTimer(Handle(), id, interval, nullptr))
      ThrowLastError();
  } else {
    KillTimer(Handle(), id);
  }
}

void FormWindow::RemoveTimer(UINT_PTR id) noexcept {
  if (Handle())
    KillTimer(Handle(), id);
  // KillTimer leaves a WM_TIMER already in the queue; with the entry gone, OnMessage finds no
  // callback for it.
  timers_.erase(id);
}

void FormWindow::FollowOwner(bool ownerShown) {
  for (FormWindow *form : openForms) {
    if (form->owner_ != Handle())
      continue;
    if (!ownerShown && IsWindowVisible(form->Handle())) {
      form->hiddenWithOwner_ = true;
      ShowWindow(form->Handle(), SW_HIDE);
    } else if (ownerShown && std::exchange(form->hiddenWithOwner_, false)) {
      ShowWindow(form->Handle(), SW_SHOWNA);
    }
  }
}

void FormWindow::Closed() {
  if (closed_)
    return;
  // Set before the callback, so WM_DESTROY after WM_CLOSE, or a nested call from the handler, does
  // not report closing twice.
  closed_ = true;
  if (events_.onClose)
    events_.onClose();
}

LRESULT FormWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_GETMINMAXINFO: {
    auto &info = *reinterpret_cast<MINMAXINFO *>(lParam);
    if (minWidth_ > 0)
      info.ptMinTrackSize.x = minWidth_;
    if (minHeight_ > 0)
      info.ptMinTrackSize.y = minHeight_;
    if (maxWidth_ > 0)
      info.ptMaxTrackSize.x = info.ptMaxSize.x = maxWidth_;
    if (maxHeight_ > 0)
      info.ptMaxTrackSize.y = info.ptMaxSize.y = maxHeight_;
    return 0;
  }
  case WM_SIZE:
    if (wParam == SIZE_MINIMIZED)
      FollowOwner(false);
    else if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED)
      FollowOwner(true);
    break;
  case WM_ERASEBKGND: {
    RECT client{};
    GetClientRect(Handle(), &client);
    const Brush brush(CreateSolidBrush(Resolve(colour_)));
    if (brush)
      FillRect(reinterpret_cast<HDC>(wParam), &client, brush.Get());
    return 1;
  }
  case WM_GETFONT:
    return reinterpret_cast<LRESULT>(font_.Get());
  case WM_GETOBJECT:
    if (const auto id = static_cast<LONG>(static_cast<DWORD>(lParam));
        id >= 1 && id <= static_cast<LONG>(announcements_.size()))
      return AnswerAnnouncement(id, wParam);
    break;
  case WM_CHAR:
    if (events_.onKeyPress) {
      char16_t key = static_cast<char16_t>(wParam);
      events_.onKeyPress(key);
    }
    return 0;
  case WM_KEYDOWN: {
    const auto command =
        CommandKeyFor(static_cast<unsigned>(wParam), Held(VK_SHIFT), Held(VK_CONTROL),
                      Held(VK_MENU), Held(VK_LWIN) || Held(VK_RWIN));
    if (!command || !events_.onCommandKey)
      break;
    if (!command->afterCharacter) {
      events_.onCommandKey(command->stroke);
      return 0;
    }
    // TranslateMessage has queued the key's character already; this goes in behind it.
    PostMessageW(Handle(), kCommandKeyMessage, static_cast<WPARAM>(command->stroke.key),
                 (command->stroke.shift ? 1 : 0) | (command->stroke.control ? 2 : 0));
    return 0;
  }
  case kCommandKeyMessage:
    if (events_.onCommandKey)
      events_.onCommandKey({static_cast<Key>(wParam), (lParam & 1) != 0, (lParam & 2) != 0});
    return 0;
  case WM_TIMER:
    if (const auto found = timers_.find(wParam); found != timers_.end()) {
      const std::function<void()> tick = found->second; // the handler may remove the timer
      tick();
      // Names follow the samples; only once someone listens is it worth comparing them, and
      // only in the forms on screen: a tick feeds the other forms too.
      if (AccessibilityInUse())
        for (const FormWindow *form : openForms)
          if (IsWindowVisible(form->Handle()))
            EnumChildWindows(form->Handle(), CompareName, 0);
      return 0;
    }
    break;
  case WM_CLOSE:
    // The window stays until its owner lets it go after the loop ends; hidden meanwhile.
    ShowWindow(Handle(), SW_HIDE);
    Closed();
    return 0;
  case WM_DESTROY:
    Closed(); // destroyed from outside, without WM_CLOSE
    break;
  }
  return Default(message, wParam, lParam);
}

} // namespace platform::win32
