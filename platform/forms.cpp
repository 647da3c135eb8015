#include "platform/forms.h"

#include <stdexcept>

namespace platform {

// Must be set before a handler can fail, because the catch blocks below call through it.
TApplication *Application = nullptr;

TClipboard Clipboard() {
  return TClipboard();
}

// An ampersand is skipped and the character after it is taken as it is, so "A&&B&" becomes "A&B":
// the second '&' is copied, and the last one has nothing after it and ends the loop.
Text ShownCaption(const Text &caption) {
  Text shown;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&' && ++i == caption.size())
      break;
    shown += caption[i];
  }
  return shown;
}

void TControl::SetCaption(const Text &caption) {
  if (caption == caption_)
    return;
  caption_ = caption;
  peer_->SetText(caption_);
}

void TPanel::SetColor(Colour colour) {
  if (colour == color_)
    return;
  color_ = colour;
  peer_->SetColour(colour);
}

void TPanel::SetFontColor(Colour colour) {
  if (colour == fontColor_)
    return;
  fontColor_ = colour;
  peer_->SetFontColour(colour);
}

void TMagnifier::SetView(const MagnifiedView &view) {
  if (view == view_)
    return;
  view_ = view;
  peer_->SetMagnified(view_);
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_)
    return;
  enabled_ = enabled;
  peer_->SetEnabled(enabled);
}

TForm::~TForm() {
  // Controls go before the form window that holds them.
  components_.clear();
}

void TForm::SetCaption(const Text &caption) {
  if (caption == caption_)
    return;
  caption_ = caption;
  peer_->SetCaption(caption_);
}

// An empty name means the event is unbound and gives an empty function; a name the table lacks
// throws instead.
TNotifyEvent TForm::Bound(const EventTable &events, const std::string &name) {
  if (name.empty())
    return nullptr;
  const auto found = events.notify.find(name);
  if (found == events.notify.end())
    throw std::logic_error("No handler named " + name);
  return found->second;
}

void TForm::Load(const FormDef &def, const EventTable &events) {
  name_ = def.name;
  caption_ = def.caption;
  onCreate_ = Bound(events, def.onCreate);
  if (!def.onKeyPress.empty()) {
    const auto found = events.keyPress.find(def.onKeyPress);
    if (found == events.keyPress.end())
      throw std::logic_error("No handler named " + def.onKeyPress);
    onKeyPress_ = found->second;
  }

  FormEvents formEvents;
  formEvents.onKeyPress = [this](char16_t &key) { KeyPress(key); };
  formEvents.onClose = [this] {
    visible_ = false;
    try {
      OnClose();
    } catch (const std::exception &e) {
      Application->HandleException(e);
    }
  };
  formEvents.onCommandKey = [this](const KeyStroke &stroke) { CommandKey(stroke); };
  formEvents.describe = [this](const std::string &control) { return Describe(control); };
  FormDef shown = def;
  shown.ownTaskbarButton = ownTaskbarButton_; // the application decides, as it creates the form
  peer_ = owner_ ? backend_.CreateOwnedForm(shown, std::move(formEvents), *owner_->peer_)
                 : backend_.CreateForm(shown, std::move(formEvents));

  // An exception escaping a handler goes to the application, and the loop goes on.
  auto guard = [](TNotifyEvent handler) {
    return [handler = std::move(handler)](TObject *sender) {
      if (!handler)
        return;
      try {
        handler(sender);
      } catch (const std::exception &e) {
        Application->HandleException(e);
      }
    };
  };
  for (const ControlDef &c : def.controls) {
    auto guarded = guard(Bound(events, c.kind == ControlKind::Timer ? c.onTimer : c.onClick));
    if (c.kind == ControlKind::Timer) {
      auto timer = std::make_unique<TTimer>(c.name);
      TTimer *self = timer.get();
      timer->peer_ = peer_->CreateTimer(c, [guarded, self] { guarded(self); });
      timer->enabled_ = c.enabled;
      components_.push_back(std::move(timer));
      continue;
    }
    std::unique_ptr<TControl> control;
    if (c.kind == ControlKind::Panel) {
      auto panel = std::make_unique<TPanel>(c.name);
      panel->color_ = c.colour;
      panel->fontColor_ = c.font.colour;
      control = std::move(panel);
    } else if (c.kind == ControlKind::Magnifier) {
      control = std::make_unique<TMagnifier>(c.name);
    } else {
      control = std::make_unique<TLabel>(c.name);
    }
    TControl *self = control.get();
    control->caption_ = c.caption;
    if (!c.onClick.empty())
      control->click_ = [guarded, self] { guarded(self); };
    if (!c.onContextClick.empty())
      control->contextClick_ = [guardedContext = guard(Bound(events, c.onContextClick)), self] {
        guardedContext(self);
      };
    control->peer_ = peer_->CreateControlWithEvents(c, {control->click_, control->contextClick_});
    components_.push_back(std::move(control));
  }
}

// Searches controls and timers in the order of the definition; the first match wins and an unknown
// name throws. FindControl below passes over timers and returns null instead.
TObject *TForm::Find(const std::string &name) {
  for (const auto &component : components_) {
    if (auto *control = dynamic_cast<TControl *>(component.get());
        control && control->Name() == name)
      return control;
    if (auto *timer = dynamic_cast<TTimer *>(component.get()); timer && timer->name_ == name)
      return timer;
  }
  throw std::logic_error("No control named " + name);
}

const TControl *TForm::FindControl(const std::string &name) const {
  for (const auto &component : components_)
    if (const auto *control = dynamic_cast<const TControl *>(component.get());
        control && control->Name() == name)
      return control;
  return nullptr;
}

// Controls are looked up before the form's own name, so a control of the same name wins. An
// unknown name gets a default record: a label with no name. The form's caption is passed on as
// stored, ampersands included.
AccessibleInfo TForm::Describe(const std::string &control) const {
  const TControl *found = FindControl(control);
  if (!found) {
    if (control == name_)
      return {AccessibleRole::Frame, caption_, {}};
    return {};
  }
  if (dynamic_cast<const TPanel *>(found))
    return {AccessibleRole::PushButton, ShownCaption(found->Caption()),
            found->HasClick() ? u"Click" : Text()};
  return {AccessibleRole::Label, ShownCaption(found->Caption()), {}};
}

void TForm::Click(TControl &control) {
  if (control.click_)
    control.click_();
}

// Does nothing until Load has created the peer.
void TForm::Announce(const Text &text) {
  if (peer_)
    peer_->Announce(text);
}

TLabel &TForm::Label(const std::string &name) {
  return dynamic_cast<TLabel &>(*Find(name));
}
TPanel &TForm::Panel(const std::string &name) {
  return dynamic_cast<TPanel &>(*Find(name));
}
TTimer &TForm::Timer(const std::string &name) {
  return dynamic_cast<TTimer &>(*Find(name));
}
TMagnifier &TForm::Magnifier(const std::string &name) {
  return dynamic_cast<TMagnifier &>(*Find(name));
}

// A failing OnCreate is reported, not passed on, so CreateForm still returns and keeps the form.
void TForm::DoCreate() {
  if (!onCreate_)
    return;
  try {
    onCreate_(this);
  } catch (const std::exception &e) {
    Application->HandleException(e);
  }
}

void TForm::Show() {
  visible_ = true;
  peer_->Show();
}

void TForm::Hide() {
  if (!visible_)
    return;
  visible_ = false;
  peer_->Hide();
}

void TForm::OnClose() {
  if (!owner_)
    backend_.Terminate();
}

// The key is passed by reference all the way, so a change the handler makes reaches the caller.
void TForm::KeyPress(char16_t &key) {
  if (!onKeyPress_)
    return;
  try {
    onKeyPress_(this, key);
  } catch (const std::exception &e) {
    Application->HandleException(e);
  }
}

void TForm::CommandKey(const KeyStroke &stroke) {
  try {
    OnCommandKey(stroke);
  } catch (const std::exception &e) {
    Application->HandleException(e);
  }
}

// Without a main form, the first one made by CreateForm, this returns at once.
void TApplication::Run() {
  if (!mainForm_)
    return;
  mainForm_->Show();
  backend_.Run();
}

void TApplication::HandleException(const std::exception &e) {
  // A handler that keeps failing (the timer's, ten times a second) would otherwise stack a new
  // box on every call while the first one waits for the user.
  if (showingException_)
    return;
  showingException_ = true;
  // The destructor clears the flag even if ShowMessage throws; otherwise later exceptions would be
  // dropped for good.
  struct Reset {
    bool &flag;
    ~Reset() { flag = false; }
  } reset{showingException_};
  const std::string what = e.what();
  backend_.ShowMessage(Title(), FromUtf8(what));
}

} // namespace platform
