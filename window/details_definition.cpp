/*
 * Describes the details window as data: fixed-size form, magnifier on the left, a column of
 * clickable colour rows on the right, text lines across the bottom. Build fills a FormDef from the
 * layout constants through the Label and Row helpers, and Form_DetailsDefinition hands out the one
 * shared result. Handlers are given as name strings, so a renamed handler must be changed here
 * too.
 */
#include <iterator>

#include "colour/colour_formats.h"
#include "window/details_form.h"

using namespace platform;

namespace {

constexpr int kMargin = 8;
constexpr int kMagnifierSide = kMagnifiedSide * kMagnifierZoom; // 168
constexpr int kRowsLeft = kMargin + kMagnifierSide + 12;        // 188
constexpr int kRowNameWidth = 44;
constexpr int kRowLeft = kRowsLeft + kRowNameWidth + 4; // 236
constexpr int kRowWidth = 236;
constexpr int kRowHeight = 20, kRowStep = 22;
constexpr int kClientWidth = kRowLeft + kRowWidth + kMargin; // 480
// Must clear both columns above: the label under the magnifier ends at 182 + 13 = 195, the
// reference row at 166 + 20 = 186.
constexpr int kLinesTop = 204, kLineStep = 18;

ControlDef Label(std::string name, int left, int top, int width, Text caption) {
  ControlDef c;
  c.name = std::move(name);
  c.kind = ControlKind::Label;
  c.left = left, c.top = top, c.width = width, c.height = 13;
  c.caption = std::move(caption);
  return c;
}

ControlDef Row(std::string name, int top, std::string onClick) {
  ControlDef c;
  c.name = std::move(name);
  c.kind = ControlKind::Panel;
  c.left = kRowLeft, c.top = top, c.width = kRowWidth, c.height = kRowHeight;
  c.caption = u"-";
  c.colour = kClBtnFace;
  c.cursor = Cursor::HandPoint;
  c.alignment = Alignment::Left;
  c.onClick = std::move(onClick);
  return c;
}

FormDef Build() {
  FormDef form;
  form.name = "Form_Details";
  form.caption = u"mSwatchet details";
  form.clientWidth = kClientWidth;
  // The same 282 is repeated in the outer height below; change both together.
  form.clientHeight = 282;
  // Fixed, as the main window: the outer size of this client area in a Windows frame.
  form.minWidth = form.maxWidth = kClientWidth + 16;
  form.minHeight = form.maxHeight = 282 + 38;
  form.colour = kClBtnFace;
  form.onKeyPress = "FormKeyPress";

  ControlDef magnifier;
  magnifier.name = "Magnifier";
  magnifier.kind = ControlKind::Magnifier;
  magnifier.left = kMargin, magnifier.top = kMargin;
  magnifier.width = magnifier.height = kMagnifierSide;
  magnifier.colour = kClBtnFace;
  magnifier.caption = u"magnifier"; // not drawn; what outside readers of the window find
  form.controls.push_back(magnifier);
  form.controls.push_back(Label("LabelChosen", kMargin, kMargin + kMagnifierSide + 6,
                                kMagnifierSide, u"1x1: no sample yet"));

  // kDetailsRowNames is indexed in step with kColourFormats, so it needs an entry for each format,
  // in the same order. Row 2, for example, has its top at 8 + 2 * 22 = 52.
  for (std::size_t i = 0; i < std::size(kColourFormats); ++i) {
    const int top = kMargin + static_cast<int>(i) * kRowStep;
    // The 3 centres a 13 pixel label beside a 20 pixel row.
    form.controls.push_back(Label(std::string("Name") + kDetailsRowNames[i], kRowsLeft, top + 3,
                                  kRowNameWidth, ColourFormatName(kColourFormats[i])));
    form.controls.push_back(
        Row(kDetailsRowNames[i], top, std::string(kDetailsRowNames[i]) + "Click"));
  }
  // The 7 is fixed, not taken from kColourFormats: an eighth format row would start at 162 and
  // overlap this one at 166.
  const int referenceTop = kMargin + 7 * kRowStep + 4;
  form.controls.push_back(
      Label("NameReference", kRowsLeft, referenceTop + 3, kRowNameWidth, u"ref."));
  // No click handler, hence the default cursor instead of the hand.
  ControlDef reference = Row("PanelReference", referenceTop, "");
  reference.caption = u"none";
  reference.cursor = Cursor::Default;
  reference.alignment = Alignment::Center;
  form.controls.push_back(reference);

  for (std::size_t i = 0; i < std::size(kDetailsContrastNames); ++i)
    form.controls.push_back(Label(kDetailsContrastNames[i], kMargin,
                                  kLinesTop + static_cast<int>(i) * kLineStep,
                                  kClientWidth - 2 * kMargin, u"-"));
  // Leaves room for three contrast lines: 204 + 54 + 4 = 262, ending at 275 of 282.
  form.controls.push_back(Label("LabelKeys", kMargin, kLinesTop + 3 * kLineStep + 4,
                                kClientWidth - 2 * kMargin,
                                u"1-7 or a click copy a row; R makes this colour the reference; "
                                u"Esc closes"));
  return form;
}

} // namespace

const FormDef &Form_DetailsDefinition() {
  // Built on the first call; later calls return the same object.
  static const FormDef definition = Build();
  return definition;
}
