// What a screen reader hears: the panels read as the sighted user reads them, in words too.
#include "colour/colour_words.h"
#include "window/fswatchet.h"

using namespace platform;

namespace {

// "L:125" as shown; the number alone is what is said.
Text LightnessNumber(const Text &shown) {
  return shown.rfind(u"L:", 0) == 0 ? shown.substr(2) : shown;
}

} // namespace

AccessibleInfo TForm_mSwatch::Describe(const std::string &control) const {
  const struct {
    const TPanel *panel;
    const TLabel *hex, *lightness;
  } rows[] = {{Panel1x1, Label1x1, Label1x1_HSL},
              {Panel5x5, Label5x5, Label5x5_HSL},
              {Panel20x20, Label20x20, Label20x20_HSL}};
  for (const auto &row : rows) {
    if (row.panel->Name() != control)
      continue;
    // Before the first tick the panel holds no sample, and its labels only placeholders.
    if (IsSystemColour(row.panel->Color()))
      return {AccessibleRole::PushButton, row.panel->Caption(), u"Copy"};
    return {AccessibleRole::PushButton,
            row.panel->Caption() + u": " + row.hex->Caption() + u", lightness " +
                LightnessNumber(row.lightness->Caption()) + u", " + ColourWords(row.panel->Color()),
            u"Copy"};
  }
  // Shown as "?": a bare question mark tells a listener nothing.
  if (control == Label1->Name())
    return {AccessibleRole::PushButton, u"About", u"Open"};
  return TForm::Describe(control);
}

void TForm_mSwatch::AnnounceLock() {
  if (!locked)
    return Announce(u"Unlocked");
  Announce(u"Locked: " + Panel1x1->Caption() + u' ' + Label1x1->Caption() + u", " +
           Panel5x5->Caption() + u' ' + Label5x5->Caption() + u", " + Panel20x20->Caption() + u' ' +
           Label20x20->Caption());
}

void TForm_mSwatch::AnnounceCopy(const TLabel &hex) {
  Announce(u"Copied " + hex.Caption());
}
