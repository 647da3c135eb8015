/*
 * Samples the screen around the pointer at each timer tick and shows three averaged colours with
 * their hex and lightness texts. A tick writes the panels and labels, then records the pointer and
 * the largest capture, from which Shown builds the details window's input. The lock stops ticks at
 * their start, so what is on the controls stays frozen and can still be copied. The constructor
 * must load the definition before it binds the control pointers, and the timer starts only in
 * FormCreate.
 */
#include "window/fswatchet.h"

#include <iterator>

#include "colour/colour_text.h"
#include "colour/sampling.h"
#include "q27/number_text.h"

using namespace platform;

TForm_mSwatch *Form_mSwatch = nullptr;
bool InTimer = false;

namespace {

const Text kVersionCaption = u"mSwatchet v1.04";
const Text kAboutText = u"mSwatchet v1.04 - RQ3";

} // namespace

TForm_mSwatch::TForm_mSwatch(Backend &backend, bool ownTaskbarButton)
    : TForm(backend, ownTaskbarButton) {
  EventTable events;
  events.notify = {
      {"FormCreate", [this](TObject *s) { FormCreate(s); }},
      {"Timer1Timer", [this](TObject *s) { Timer1Timer(s); }},
      // A copy is announced however it was asked for: click, key or accessible action.
      {"Panel1x1Click",
       [this](TObject *s) {
         Panel1x1Click(s);
         // Runs after the click handler and reads the same label, so the words spoken match the
         // text copied.
         AnnounceCopy(*Label1x1);
       }},
      {"Panel5x5Click",
       [this](TObject *s) {
         Panel5x5Click(s);
         AnnounceCopy(*Label5x5);
       }},
      {"Panel20x20Click",
       [this](TObject *s) {
         Panel20x20Click(s);
         AnnounceCopy(*Label20x20);
       }},
      {"Label1Click", [this](TObject *s) { Label1Click(s); }},
      {"Panel1x1ContextClick", [this](TObject *) { ChooseSquare(Sample::k1x1); }},
      {"Panel5x5ContextClick", [this](TObject *) { ChooseSquare(Sample::k5x5); }},
      {"Panel20x20ContextClick", [this](TObject *) { ChooseSquare(Sample::k20x20); }},
  };
  events.keyPress = {{"FormKeyPress", [this](TObject *s, char16_t &k) {
                        // FormKeyPress runs for every character, so comparing before and after
                        // keeps keys that leave the lock alone silent.
                        const bool wasLocked = locked;
                        FormKeyPress(s, k);
                        if (locked != wasLocked)
                          AnnounceLock();
                      }}};
  Load(Form_mSwatchDefinition(), events);

  Panel1x1 = &Panel("Panel1x1");
  Label1x1 = &Label("Label1x1");
  Timer1 = &Timer("Timer1");
  Label2 = &Label("Label2");
  Panel20x20 = &Panel("Panel20x20");
  Label_Coor = &Label("Label_Coor");
  Label5x5 = &Label("Label5x5");
  Label20x20 = &Label("Label20x20");
  Panel5x5 = &Panel("Panel5x5");
  LabelLock = &Label("LabelLock");
  Label1 = &Label("Label1");
  Label20x20_HSL = &Label("Label20x20_HSL");
  Label5x5_HSL = &Label("Label5x5_HSL");
  Label1x1_HSL = &Label("Label1x1_HSL");
}

// Sets the lock state and its label before the timer starts, so the first tick finds the form
// unlocked.
void TForm_mSwatch::FormCreate(TObject *) {
  locked = false;
  UdpLock();
  Timer1->SetEnabled(true);
  SetCaption(kVersionCaption);
}

void TForm_mSwatch::UdpLock() {
  LabelLock->SetCaption(locked ? u"LOCKED (space to unlock)" : u"(Space to lock values)");
}

void TForm_mSwatch::FormKeyPress(TObject *, char16_t &Key) {
  if (Key == u' ')
    locked = !locked;
  UdpLock();
}

void TForm_mSwatch::Timer1Timer(TObject *) {
  // Locked, the tick reads nothing at all, not even the pointer. The flag covers a tick that
  // begins while another is still at work.
  if (InTimer || locked)
    return;
  InTimer = true;
  // Declared first so it runs last: the context is released before the flag drops, and both
  // happen whatever the tick throws.
  struct ClearFlag {
    ~ClearFlag() { InTimer = false; }
  } clearFlag;
  // One context serves all three reads of the tick.
  const std::unique_ptr<ScreenContext> lDC = GetBackend().GetDesktopDC();

  Point mp;
  (void)GetBackend().GetPhysicalCursorPos(mp); // unread, the position stays (0, 0)
  Label_Coor->SetCaption(u"x=" + StrdI(mp.x, false) + u", y=" + StrdI(mp.y, false));

  struct Row {
    std::int32_t size;
    TPanel *panel;
    TLabel *hex, *lightness;
    Sample rule;
  };
  // The sizes must stay in ascending order, because the last row's square is the one announced to
  // the context for the reads that follow.
  const Row rows[] = {{1, Panel1x1, Label1x1, Label1x1_HSL, Sample::k1x1},
                      {5, Panel5x5, Label5x5, Label5x5_HSL, Sample::k5x5},
                      {20, Panel20x20, Label20x20, Label20x20_HSL, Sample::k20x20}};
  // The squares share the pointer as centre and grow down the table: the last holds the others.
  lDC->Expect(SampleSquare(mp.x, mp.y, rows[std::size(rows) - 1].size));
  for (const Row &row : rows) {
    // The largest square's capture stays for the details window's magnifier: the same read.
    const Colour lcolor = row.rule == Sample::k20x20
                              ? GetColor2(mp.x, mp.y, row.size, *lDC, lastSquare_)
                              : GetColor2(mp.x, mp.y, row.size, *lDC);
    // The panel's colour is also the stored result: Shown reads it back from here.
    row.panel->SetColor(lcolor);
    // The same whole number goes into the lightness text and the choice of font colour, so the two
    // agree.
    const std::int32_t iLum = LightnessInt(Lightness(lcolor));
    row.hex->SetCaption(ColourHexText(lcolor));
    row.lightness->SetCaption(LightnessText(iLum));
    row.panel->SetFontColor(CaptionColour(row.rule, lcolor, iLum));
  }
  // Set only after all three rows are written, and before UpdateDetails, because Shown reads both
  // fields.
  sampled_ = true;
  lastPointer_ = mp;
  UpdateDetails();
}

// Copies the label's text and not a fresh sample, so the clipboard gets what the user sees, locked
// or not.
void TForm_mSwatch::Panel1x1Click(TObject *) {
  Clipboard().Clear();
  Clipboard().SetAsText(Label1x1->Caption());
}

void TForm_mSwatch::Panel5x5Click(TObject *) {
  Clipboard().Clear();
  Clipboard().SetAsText(Label5x5->Caption());
}

void TForm_mSwatch::Panel20x20Click(TObject *) {
  Clipboard().Clear();
  Clipboard().SetAsText(Label20x20->Caption());
}

void TForm_mSwatch::Label1Click(TObject *) {
  Application->MessageBox(kAboutText);
}

DetailsInput TForm_mSwatch::Shown() const {
  DetailsInput input;
  input.sampled = sampled_;
  input.pointer = lastPointer_;
  input.chosen = chosen_;
  // Before the first tick the panel still has the colour from its definition; sampled is false
  // then, which tells the reader to ignore it.
  const TPanel *panel = chosen_ == Sample::k1x1   ? Panel1x1
                        : chosen_ == Sample::k5x5 ? Panel5x5
                                                  : Panel20x20;
  input.colour = panel->Color();
  // The details window gets the pixels of the last capture, so opening it needs no new screen read
  // and works while locked.
  if (sampled_ && lastSquare_)
    input.square = lastSquare_->Pixels(kMagnifiedSide);
  return input;
}

void TForm_mSwatch::UpdateDetails() {
  // Closed, it costs nothing.
  if (details_ && details_->Visible())
    details_->Update(Shown());
}

// Closing only hides the window; the object stays, and with it the reference the user set.
void TForm_mSwatch::ToggleDetails() {
  if (details_ && details_->Visible())
    return details_->Hide();
  if (!details_) {
    details_ = std::make_unique<TForm_Details>(GetBackend(), *this);
    details_->DoCreate();
  }
  // Filled before it is shown, so it opens with current values. While locked no tick would come to
  // fill it later.
  details_->Update(Shown());
  details_->Show();
}

// With 1x1 shown, a right-click on 5x5 switches the open window to 5x5, and a second one there
// hides it. With the window closed, a right-click opens it on that panel's square, even if it was
// the last one chosen.
void TForm_mSwatch::ChooseSquare(Sample sample) {
  const bool open = details_ && details_->Visible();
  // A right-click on the square already shown closes the window, as F2 does.
  if (open && sample == chosen_)
    return details_->Hide();
  // Must come before either refresh below, since Shown takes the square and its colour from this
  // field.
  chosen_ = sample;
  if (open)
    return UpdateDetails();
  ToggleDetails();
}

void TForm_mSwatch::OnClose() {
  if (details_)
    details_->Hide();
  TForm::OnClose();
}
