/*
 * Puts the prepared texts and magnified picture on the window's controls and turns clicks and keys
 * into clipboard copies or a new reference. Data arrives through Update, which stores the input,
 * has the texts made from it and writes them out; SetReference takes the same path with the stored
 * input. The stored input and texts also serve copying, announcements and accessible descriptions.
 * Keys it has no use for itself go to the owner form, which must outlive this one.
 */
#include "window/details_form.h"

#include <iterator>

using namespace platform;

TForm_Details::TForm_Details(Backend &backend, TForm &owner)
    : TForm(backend, owner), owner_(owner) {
  EventTable events;
  // Each handler is found by the row's name plus "Click", as in "RowRgbClick". The index is
  // captured by value because the handler runs long after the loop has ended.
  for (std::size_t i = 0; i < std::size(kDetailsRowNames); ++i)
    events.notify[std::string(kDetailsRowNames[i]) + "Click"] = [this, i](TObject *) {
      CopyRow(i);
    };
  events.keyPress = {{"FormKeyPress", [this](TObject *, char16_t &key) { KeyPress(key); }}};
  Load(Form_DetailsDefinition(), events);

  magnifier_ = &Magnifier("Magnifier");
  chosen_ = &Label("LabelChosen");
  for (std::size_t i = 0; i < rows_.size(); ++i)
    rows_[i] = &Panel(kDetailsRowNames[i]);
  for (std::size_t i = 0; i < contrast_.size(); ++i)
    contrast_[i] = &Label(kDetailsContrastNames[i]);
  reference_ = &Panel("PanelReference");
  ShowTexts(DetailsTextsOf(input_));
}

void TForm_Details::Update(const DetailsInput &input) {
  // A tick that found what the last one did changes nothing here: its texts are not even made
  // (under a compositing manager every tick reads, and most find the same).
  const bool same = input.sampled == input_.sampled && input.pointer.x == input_.pointer.x &&
                    input.pointer.y == input_.pointer.y && input.chosen == input_.chosen &&
                    input.colour == input_.colour && input.square == input_.square;
  // The reference is left out of the comparison: only SetReference changes it, and that redraws by
  // itself.
  if (same && shownOnce_)
    return;
  shownOnce_ = true;
  // The incoming input carries no reference of its own, so plain assignment would wipe the user's
  // choice at the next change.
  const std::optional<Colour> reference = input_.reference;
  input_ = input;
  input_.reference = reference; // the window's own
  ShowTexts(DetailsTextsOf(input_));
  magnifier_->SetView(MagnifiedViewOf(input_));
}

void TForm_Details::ShowTexts(const DetailsTexts &texts) {
  texts_ = texts;
  chosen_->SetCaption(texts.chosen);
  // Indexing relies on the model giving at least seven rows and three contrast lines, before the
  // first tick too.
  for (std::size_t i = 0; i < rows_.size(); ++i)
    rows_[i]->SetCaption(texts.rows[i].text);
  for (std::size_t i = 0; i < contrast_.size(); ++i)
    contrast_[i]->SetCaption(texts.contrast[i]);
  reference_->SetCaption(texts.reference);
  if (input_.reference) {
    reference_->SetColor(*input_.reference);
    reference_->SetFontColor(CaptionColour(Sample::k5x5, *input_.reference, 0));
  }
}

void TForm_Details::SetReference() {
  if (!input_.sampled)
    return;
  input_.reference = input_.colour;
  ShowTexts(DetailsTextsOf(input_));
  // ShowTexts has just refreshed texts_, so the announcement names the new reference and not the
  // previous one.
  Announce(u"Reference " + texts_.reference);
}

void TForm_Details::CopyRow(std::size_t index) {
  // Before the first tick the rows hold placeholders, nothing to paste.
  if (index >= rows_.size() || !input_.sampled)
    return;
  const Text &text = rows_[index]->Caption();
  Clipboard().Clear();
  Clipboard().SetAsText(text);
  Announce(u"Copied " + text);
}

void TForm_Details::KeyPress(char16_t key) {
  // Digits count from 1 and rows from 0: '3' gives index 2, the RGB row.
  if (key >= u'1' && key <= u'7')
    return CopyRow(static_cast<std::size_t>(key - u'1'));
  if (key == u'r' || key == u'R')
    return SetReference();
  // The lock is the main window's, and the space bar works from here as well.
  if (key == u' ')
    owner_.KeyPress(key);
}

void TForm_Details::OnCommandKey(const KeyStroke &stroke) {
  // Handled before forwarding because the owner does nothing with Escape.
  if (stroke.key == Key::Escape || stroke.key == Key::F2)
    return Hide();
  owner_.CommandKey(stroke);
}

// Rows are described from texts_ and not from their controls, so an answer exists even while the
// control pointers are still null.
AccessibleInfo TForm_Details::Describe(const std::string &control) const {
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (control == kDetailsRowNames[i])
      return {AccessibleRole::PushButton, texts_.rows[i].accessible, u"Copy"};
  if (control == "Magnifier")
    return {AccessibleRole::Label, texts_.magnifier, {}};
  if (control == "PanelReference")
    return {AccessibleRole::Label, u"reference colour: " + texts_.reference, {}};
  return TForm::Describe(control);
}
