#pragma once
// The details window: the main window's square magnified, the chosen square's colour in the
// formats users paste, and its contrast. It belongs to the main window, which feeds it after
// each tick while it is shown; hidden, nothing of it runs.
#include <array>

#include "platform/forms.h"
#include "window/details_model.h"

class TForm_Details : public platform::TForm {
public:
  TForm_Details(platform::Backend &backend, platform::TForm &owner);

  // Shows what the main window holds now; writes only what changed.
  void Update(const DetailsInput &input);
  // The chosen colour becomes the reference.
  void SetReference();
  const std::optional<platform::Colour> &Reference() const { return input_.reference; }
  // Copies row `index` (0: HEX ... 6: words) as its click does.
  void CopyRow(std::size_t index);

  platform::AccessibleInfo Describe(const std::string &control) const override;

protected:
  // Escape and F2 close it; the main window's command keys (arrows, copies) work here too.
  void OnCommandKey(const platform::KeyStroke &stroke) override;

private:
  void KeyPress(char16_t key);
  void ShowTexts(const DetailsTexts &texts);

  platform::TForm &owner_;
  DetailsInput input_;
  bool shownOnce_ = false;
  // Assistive technology may ask for names while the controls are being made.
  DetailsTexts texts_ = DetailsTextsOf(input_);
  platform::TMagnifier *magnifier_ = nullptr;
  platform::TLabel *chosen_ = nullptr;
  std::array<platform::TPanel *, 7> rows_{};
  std::array<platform::TLabel *, 3> contrast_{};
  platform::TPanel *reference_ = nullptr;
};

// The window's stored definition.
const platform::FormDef &Form_DetailsDefinition();

// The controls' names, for tests and assistive technology.
inline constexpr const char *kDetailsRowNames[] = {
    "RowHexUpper", "RowHexLower", "RowRgb", "RowHsl", "RowHsv", "RowOklch", "RowWords"};
inline constexpr const char *kDetailsContrastNames[] = {"LabelWhite", "LabelBlack",
                                                        "LabelReference"};
