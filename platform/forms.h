#pragma once
// The portable half of the GUI class library: the objects the window module talks to. Each
// keeps its current value and forwards only real changes to its back-end peer, so writing the
// value a control already shows costs nothing.
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui.h"

namespace platform {

class TObject {
public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject *Sender)>;
using TKeyPressEvent = std::function<void(TObject *Sender, char16_t &Key)>;

// Handlers a form offers to its stored definition, by name.
struct EventTable {
  std::map<std::string, TNotifyEvent> notify;
  std::map<std::string, TKeyPressEvent> keyPress;
};

class TControl : public TObject {
public:
  explicit TControl(std::string name) : name_(std::move(name)) {}
  const std::string &Name() const { return name_; }
  const Text &Caption() const { return caption_; }
  void SetCaption(const Text &caption);
  bool HasClick() const { return static_cast<bool>(click_); }

protected:
  friend class TForm;
  std::unique_ptr<ControlPeer> peer_;
  Text caption_;
  std::function<void()> click_;        // the bound OnClick, guarded as a click is
  std::function<void()> contextClick_; // the bound OnContextClick, likewise

private:
  std::string name_;
};

class TLabel : public TControl {
public:
  using TControl::TControl;
};

class TPanel : public TControl {
public:
  using TControl::TControl;
  Colour Color() const { return color_; }
  void SetColor(Colour colour);
  Colour FontColor() const { return fontColor_; }
  void SetFontColor(Colour colour);

private:
  friend class TForm;
  Colour color_ = kClBtnFace;
  Colour fontColor_ = kClWindowText;
};

// A square of screen pixels shown enlarged; its caption is not shown.
class TMagnifier : public TControl {
public:
  using TControl::TControl;
  const MagnifiedView &View() const { return view_; }
  void SetView(const MagnifiedView &view);

private:
  MagnifiedView view_;
};

class TTimer : public TObject {
public:
  explicit TTimer(std::string name) : name_(std::move(name)) {}
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

private:
  friend class TForm;
  std::string name_;
  std::unique_ptr<TimerPeer> peer_;
  bool enabled_ = false;
};

class TForm : public TObject {
public:
  TForm(Backend &backend, bool ownTaskbarButton)
      : backend_(backend), ownTaskbarButton_(ownTaskbarButton) {}
  // A form that belongs to `owner` (Backend::CreateOwnedForm), made hidden. The owner
  // outlives it.
  TForm(Backend &backend, TForm &owner)
      : backend_(backend), ownTaskbarButton_(false), owner_(&owner) {}
  ~TForm() override;

  const Text &Caption() const { return caption_; }
  void SetCaption(const Text &caption);

  // Runs the definition's OnCreate handler; the application calls it once the form is built.
  void DoCreate();
  void Show();
  // Owned forms: hidden again, until the next Show. No event of it reaches the program then.
  void Hide();
  bool Visible() const { return visible_; }
  void KeyPress(char16_t &key);
  void CommandKey(const KeyStroke &stroke);

  // What assistive technology hears about a control: panels are push buttons named by their
  // caption (with the action "Click" when they have an OnClick), labels are labels named by
  // the caption as shown, the form is a frame named by its caption.
  virtual AccessibleInfo Describe(const std::string &control) const;

protected:
  Backend &GetBackend() { return backend_; }

  // A form that binds command keys overrides this; by default they do nothing.
  virtual void OnCommandKey(const KeyStroke &stroke) { (void)stroke; }
  // The user closed the form, which is already off the screen. By default the main form ends
  // the program and an owned form only hides.
  virtual void OnClose();
  // Runs a control's OnClick exactly as a click does.
  void Click(TControl &control);
  void Announce(const Text &text);

  // Creates every control of the definition and binds its events by name. A handler name the
  // table lacks is a programming error and fails loudly here, at start-up.
  void Load(const FormDef &def, const EventTable &events);

  TLabel &Label(const std::string &name);
  TPanel &Panel(const std::string &name);
  TTimer &Timer(const std::string &name);
  TMagnifier &Magnifier(const std::string &name);

private:
  TNotifyEvent Bound(const EventTable &events, const std::string &name);
  TObject *Find(const std::string &name);
  const TControl *FindControl(const std::string &name) const;

  Backend &backend_;
  std::string name_;
  bool ownTaskbarButton_;
  TForm *owner_ = nullptr;
  bool visible_ = false;
  std::unique_ptr<FormPeer> peer_;
  Text caption_;
  TNotifyEvent onCreate_;
  TKeyPressEvent onKeyPress_;
  std::vector<std::unique_ptr<TObject>> components_;
};

class TApplication : public TObject {
public:
  explicit TApplication(Backend &backend) : backend_(backend) {}

  void Initialize() {}
  bool MainFormOnTaskBar = false;

  template <class TFormClass> void CreateForm(TFormClass *&reference) {
    auto form = std::make_unique<TFormClass>(backend_, MainFormOnTaskBar);
    reference = form.get();
    if (!mainForm_)
      mainForm_ = form.get();
    TForm *created = form.get();
    forms_.push_back(std::move(form));
    created->DoCreate();
  }

  // Shows the main form and dispatches events until it closes.
  void Run();
  void Terminate() { backend_.Terminate(); }

  Text Title() { return backend_.DefaultTitle(); }
  void MessageBox(const Text &text) { backend_.ShowMessage(Title(), text); }
  // What an exception escaping an event handler comes to: a message, then the loop goes on.
  // While one such message is open, further ones are dropped.
  void HandleException(const std::exception &e);

  Backend &GetBackend() { return backend_; }

private:
  Backend &backend_;
  TForm *mainForm_ = nullptr;
  std::vector<std::unique_ptr<TForm>> forms_;
  bool showingException_ = false;
};

// The one application object, set by the program's main routine.
extern TApplication *Application;

// A caption as it is shown: "&x" is x underlined, "&&" one "&", a final "&" nothing.
Text ShownCaption(const Text &caption);

// The clipboard of the application's back end.
class TClipboard {
public:
  void Clear() { Application->GetBackend().ClipboardClear(); }
  void SetAsText(const Text &text) { Application->GetBackend().ClipboardSetText(text); }
};
TClipboard Clipboard();

} // namespace platform
