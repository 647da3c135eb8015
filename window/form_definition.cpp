/*
 * Builds the main window's layout as plain data: sizes, captions, fonts, tab order and the names
 * of event handlers. Small helpers fill in what similar controls share, and Build puts the
 * controls together. Control and handler names are the link to the form's code, which looks them
 * up as strings, so a rename here must be made there too.
 */
#include "window/fswatchet.h"

using namespace platform;

namespace {

// Tahoma at character height 9, used by the small labels.
Font Small() {
  Font f;
  f.height = -9;
  return f;
}

ControlDef Label(std::string name, int left, int top, int width, int height, Text caption,
                 Font font, Alignment alignment, bool autoSize) {
  ControlDef c;
  c.name = std::move(name);
  c.kind = ControlKind::Label;
  c.left = left, c.top = top, c.width = width, c.height = height;
  c.caption = std::move(caption);
  c.font = font;
  c.alignment = alignment;
  c.autoSize = autoSize;
  return c;
}

ControlDef SampleLabel(std::string name, int left, int top, Text caption) {
  // The fixed width of 50 equals a panel's, so with the same left edge the centred text stays
  // under its panel; auto-sizing would give that up.
  return Label(std::move(name), left, top, 50, 13, std::move(caption), Small(), Alignment::Center,
               false);
}

ControlDef Panel(std::string name, int left, Text caption, int tabOrder, std::string onClick,
                 std::string onContextClick) {
  ControlDef c;
  c.name = std::move(name);
  c.kind = ControlKind::Panel;
  // Top and size are common to the three panels. Lefts of 8, 64 and 120 leave gaps of 6, since 8 +
  // 50 = 58.
  c.left = left, c.top = 25, c.width = 50, c.height = 41;
  c.caption = std::move(caption);
  c.colour = kClActiveCaption;
  c.cursor = Cursor::HandPoint;
  c.alignment = Alignment::Center;
  c.tabOrder = tabOrder;
  c.onClick = std::move(onClick);
  c.onContextClick = std::move(onContextClick);
  return c;
}

FormDef Build() {
  FormDef form;
  form.name = "Form_mSwatch";
  form.caption = u"xSwatchet";
  form.clientWidth = 184;
  form.clientHeight = 122;
  // Equal minimum and maximum leave no room for resizing, which suits the fixed positions below.
  form.minWidth = form.maxWidth = 200;
  form.minHeight = form.maxHeight = 160;
  form.colour = kClBtnFace;
  form.onCreate = "FormCreate";
  form.onKeyPress = "FormKeyPress";

  ControlDef label2 = Label("Label2", 8, 8, 25, 11, u"Pixel :", Small(), Alignment::Left, true);
  ControlDef coor = Label("Label_Coor", 39, 6, 22, 13, u"? x ?", Font(), Alignment::Left, true);
  ControlDef about = Label("Label1", 172, 6, 5, 13, u"&?", Font(), Alignment::Left, true);
  about.cursor = Cursor::HandPoint;
  about.onClick = "Label1Click";

  ControlDef timer;
  timer.name = "Timer1";
  timer.kind = ControlKind::Timer;
  timer.interval = 100;
  // Starts disabled; FormCreate switches it on, so no tick runs before the form has bound the
  // controls that a tick writes to.
  timer.enabled = false;
  timer.onTimer = "Timer1Timer";

  // Tab order differs from the order on screen: 1x1, then 20x20, then 5x5. The sample labels'
  // captions are placeholders until the first tick replaces them, and LabelLock's until UdpLock
  // does.
  form.controls = {
      label2,
      coor,
      about,
      Panel("Panel1x1", 8, u"1x1", 0, "Panel1x1Click", "Panel1x1ContextClick"),
      Panel("Panel5x5", 64, u"5x5", 2, "Panel5x5Click", "Panel5x5ContextClick"),
      Panel("Panel20x20", 120, u"20x20", 1, "Panel20x20Click", "Panel20x20ContextClick"),
      SampleLabel("Label1x1", 8, 72, u"Label1x1"),
      SampleLabel("Label5x5", 64, 72, u"Label1x1"),
      SampleLabel("Label20x20", 120, 72, u"Label1x1"),
      SampleLabel("Label1x1_HSL", 8, 88, u"Label1x1"),
      SampleLabel("Label5x5_HSL", 64, 88, u"Label1x1"),
      SampleLabel("Label20x20_HSL", 120, 88, u"Label20x20"),
      Label("LabelLock", 8, 104, 162, 13, u"LabelLock", Small(), Alignment::Center, false),
      timer,
  };
  return form;
}

} // namespace

// Built at the first call and shared from then on, so callers may keep the reference.
const FormDef &Form_mSwatchDefinition() {
  static const FormDef definition = Build();
  return definition;
}
