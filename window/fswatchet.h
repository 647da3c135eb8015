#pragma once
// The main window: three colour panels that follow the pointer, their texts, the lock and the
// about message.
#include <memory>

#include "platform/forms.h"
#include "window/details_form.h"

class TForm_mSwatch : public platform::TForm {
public:
  TForm_mSwatch(platform::Backend &backend, bool ownTaskbarButton);

  // Controls, bound from the stored definition.
  platform::TPanel *Panel1x1;
  platform::TLabel *Label1x1;
  platform::TTimer *Timer1;
  platform::TLabel *Label2;
  platform::TPanel *Panel20x20;
  platform::TLabel *Label_Coor;
  platform::TLabel *Label5x5;
  platform::TLabel *Label20x20;
  platform::TPanel *Panel5x5;
  platform::TLabel *LabelLock;
  platform::TLabel *Label1;
  platform::TLabel *Label20x20_HSL;
  platform::TLabel *Label5x5_HSL;
  platform::TLabel *Label1x1_HSL;

  void FormCreate(platform::TObject *Sender);
  void FormKeyPress(platform::TObject *Sender, char16_t &Key);
  void Timer1Timer(platform::TObject *Sender);
  void Panel1x1Click(platform::TObject *Sender);
  void Panel5x5Click(platform::TObject *Sender);
  void Panel20x20Click(platform::TObject *Sender);
  void Label1Click(platform::TObject *Sender);
  void UdpLock();

  bool Locked() const { return locked; }

  // The details window: F2 and a right-click on a panel open and close it; the right-click
  // also chooses the square it shows in words. Made at its first opening.
  void ToggleDetails();
  void ChooseSquare(Sample sample); // a panel's right-click
  TForm_Details *Details() { return details_.get(); }

  // The panels as copy buttons that say what they show, the about label as a button.
  platform::AccessibleInfo Describe(const std::string &control) const override;

protected:
  // Arrows nudge the pointer, Ctrl+C and Ctrl+1..3 copy as the panels' clicks do, F2 opens or
  // closes the details window.
  void OnCommandKey(const platform::KeyStroke &stroke) override;
  // The details window goes first.
  void OnClose() override;

private:
  // Tell assistive technology what the user just did: once per event, never per tick.
  void AnnounceLock();
  void AnnounceCopy(const platform::TLabel &hex);

  // What the last tick found, for the details window: kept even while it is closed, so that
  // opening it while locked shows the frozen values (the capture is the tick's own, moved).
  DetailsInput Shown() const;
  void UpdateDetails();

  bool locked = false;
  bool sampled_ = false;
  platform::Point lastPointer_;
  std::unique_ptr<platform::CaptureImage> lastSquare_; // the 20x20 panel's 21 x 21
  Sample chosen_ = Sample::k1x1;
  std::unique_ptr<TForm_Details> details_;
};

// The form's stored definition: the window and every control with its settings and events.
const platform::FormDef &Form_mSwatchDefinition();

extern TForm_mSwatch *Form_mSwatch;

// True while a tick runs; a tick that starts meanwhile returns at once.
extern bool InTimer;
