/*
 * Shows labels, panels and magnifiers, each in an X window of its own, and turns mouse buttons
 * into callbacks. LookOf collects what a definition says, the constructor creates the window from
 * it, and the setters change the stored state and then call Render. Render paints the whole
 * control into buffer_ and presents it, while an Expose only presents that buffer again, so a
 * change of state shows only after a Render. A change of text must also pass through LayOutText
 * first, since Render paints the stored layout.
 */
#include "platform/x11/windows/controls_x11.h"

#include <algorithm>

#include "platform/x11/core/window_properties.h"
#include "platform/x11/windows/colours.h"
#include "platform/x11/windows/picture_x11.h"

namespace platform::x11 {

namespace {

// Without accelerators an "&" is an ordinary character, so "A&B" takes the short path; with them
// it has to be parsed.
std::vector<TextLine> LinesOf(const ControlLook &look) {
  // Most texts, and every tick's, are one line without accelerators.
  if (look.text.find_first_of(look.accelerators ? u"&\n" : u"\n") == Text::npos)
    return {TextLine{look.text, {}}};
  return SplitLines(look.accelerators ? ParseAccelerators(look.text) : MarkedText{look.text, {}});
}

Window CreateChild(Session &session, Window parent, const ControlLook &look, bool clickable) {
  const Connection &c = session.connection;
  XSetWindowAttributes attributes{};
  // No background: every paint covers the whole window, and clearing first would flicker.
  attributes.background_pixmap = None;
  // Buttons are selected only where a callback exists; otherwise X passes the press on to the
  // nearest ancestor that selects it.
  attributes.event_mask = ExposureMask | (clickable ? ButtonPressMask | ButtonReleaseMask : 0);
  unsigned long mask = CWBackPixmap | CWEventMask;
  if (look.handCursor) {
    attributes.cursor = session.handCursor.Get();
    mask |= CWCursor;
  }
  // X refuses a window of zero width or height, so each is at least 1.
  return XCreateWindow(c.Dpy(), parent, look.box.x, look.box.y,
                       static_cast<unsigned>(std::max(look.box.width, 1)),
                       static_cast<unsigned>(std::max(look.box.height, 1)), 0, CopyFromParent,
                       InputOutput, CopyFromParent, mask, &attributes);
}

} // namespace

// The form's colour becomes the background behind a label's text, while the control's own colour
// fills a panel or what a magnifier leaves bare.
ControlLook LookOf(const ControlDef &def, Colour formColour) {
  ControlLook look;
  look.name = def.name;
  look.kind = def.kind;
  look.box = {def.left, def.top, def.width, def.height};
  look.text = def.caption;
  look.font = def.font;
  look.alignment = def.alignment;
  look.autoSize = def.autoSize;
  look.handCursor = def.cursor == Cursor::HandPoint;
  look.colour = def.colour;
  look.background = formColour;
  return look;
}

// The callbacks are moved into members before the window is created, and CreateChild is told of
// them through those members. They must therefore stay declared ahead of window_, as look_ must
// ahead of face_ and window_.
ControlWindow::ControlWindow(Session &session, Window parent, Window topLevel, ControlLook look,
                             ControlEvents events)
    : session_(session), look_(std::move(look)), face_(session.fonts.Get(look_.font)),
      fontColour_(look_.font.colour), onClick_(std::move(events.onClick)),
      onContextClick_(std::move(events.onContextClick)),
      window_(session.connection.Dpy(),
              CreateChild(session, parent, look_, onClick_ || onContextClick_)),
      buffer_(session.connection, window_.Get()) {
  SetControlName(session_.connection, window_.Get(), look_.name);
  SetWindowName(session_.connection, window_.Get(), look_.text);
  session_.loop.Register(window_.Get(), topLevel, *this);
  // Comes before the mapping because it may resize an auto-sized label: the window then appears at
  // its final size.
  LayOutText();
  XMapWindow(session_.connection.Dpy(), window_.Get());
  Render();
}

ControlWindow::~ControlWindow() {
  // Done in the body, while window_ still exists: members are destroyed only after it.
  session_.loop.Unregister(window_.Get());
}

void ControlWindow::SetText(const Text &text) {
  look_.text = text;
  SetWindowName(session_.connection, window_.Get(), look_.text);
  LayOutText();
  Render();
}

void ControlWindow::SetColour(Colour colour) {
  look_.colour = colour;
  Render();
}

void ControlWindow::SetFontColour(Colour colour) {
  fontColour_ = colour;
  Render();
}

void ControlWindow::SetMagnified(const MagnifiedView &view) {
  if (look_.kind != ControlKind::Magnifier)
    return;
  view_ = view;
  if (!magnifier_)
    magnifier_ = std::make_unique<MagnifierPainter>(session_.connection);
  // Drops the picture of the previous view, so that Render builds a new one if the magnifier
  // cannot draw this view itself.
  picture_ = {};
  Render();
}

void ControlWindow::LayOutText() {
  text_ = LayOut(face_, LinesOf(look_));
  if (look_.kind != ControlKind::Label || !look_.autoSize)
    return;
  // An empty caption (or a lone "&") still takes the size of one blank.
  int width = text_.width, height = text_.Height();
  // Only the size is taken from the substitute text; text_ keeps the layout of the real caption,
  // which is what gets painted.
  if (const Text measured = MeasuredCaption(look_.text); measured != look_.text) {
    ControlLook blank = look_;
    blank.text = measured;
    const TextLayout extent = LayOut(face_, LinesOf(blank));
    width = extent.width;
    height = extent.Height();
  }
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (width == look_.box.width && height == look_.box.height)
    return;
  // Render sizes its canvas from look_.box, so the box and the X window must change together.
  look_.box.width = width;
  look_.box.height = height;
  XResizeWindow(session_.connection.Dpy(), window_.Get(), static_cast<unsigned>(width),
                static_cast<unsigned>(height));
}

void ControlWindow::Render() {
  const Box whole{0, 0, std::max(look_.box.width, 1), std::max(look_.box.height, 1)};
  const Painter painter(session_.connection, buffer_.Canvas(whole.width, whole.height));
  if (look_.kind == ControlKind::Magnifier) {
    XftDraw *canvas = buffer_.Canvas(whole.width, whole.height);
    // What the picture leaves uncovered (all of it, before the first view) takes the fill.
    const int shown = view_.side * view_.zoom;
    // A side of 9 at zoom 10 covers 90 pixels: a control of 100 by 80 is filled first, one of 90
    // by 90 is not.
    if (shown < whole.width || shown < whole.height)
      Painter(session_.connection, canvas).Fill(whole, look_.colour);
    if (!magnifier_ || !magnifier_->Draw(canvas, session_.copyGc.Get(), view_)) {
      // A width of 0 means not built for this view yet; later repaints of the same view reuse the
      // picture.
      if (picture_.width == 0 && view_.side > 0)
        picture_ = MagnifiedPicture(view_);
      DrawPicture(session_.connection, canvas, session_.copyGc.Get(), picture_, pictureMemory_);
    }
    buffer_.Present(session_.copyGc.Get());
    return;
  }
  const Connection &c = session_.connection;
  const XftColor *ink = ink_.Get(c, fontColour_);
  if (look_.kind == ControlKind::Panel) {
    painter.Fill(whole, fill_.Get(c, look_.colour));
    const XftColor *light = light_.Get(c, kBevelLight), *shadow = shadow_.Get(c, kBevelShadow);
    // Swapping the light and dark edges makes a held push button look pressed in; other panels
    // stay raised.
    const bool sunken = look_.pushButton && pressed_;
    painter.Frame(whole, sunken ? shadow : light, sunken ? light : shadow);
    const Box inside{1, 1, whole.width - 2, whole.height - 2};
    painter.Lines(face_.Xft(), text_, inside, look_.alignment, true, ink);
  } else {
    painter.Fill(whole, fill_.Get(c, look_.background));
    painter.Lines(face_.Xft(), text_, whole, look_.alignment, false, ink);
  }
  // Under a compositing manager its painting of this repaint may prove that it is reported.
  session_.pacer.Repainting(window_.Get(), whole.width, whole.height);
  buffer_.Present(session_.copyGc.Get());
}

void ControlWindow::HandleEvent(XEvent &event) {
  switch (event.type) {
  case Expose:
    // The count tells how many Expose events of the same run still follow; presenting at the last
    // one copies the buffer once for all of them.
    if (event.xexpose.count == 0)
      buffer_.Present(session_.copyGc.Get());
    break;
  // A click is a press and a release of the first button inside the control: pressing, then
  // sliding off before letting go, cancels it. The press grabs the pointer, so the release
  // comes here wherever it happens.
  case ButtonPress:
    if (event.xbutton.button == Button3 && onContextClick_)
      contextPressed_ = true;
    if (event.xbutton.button == Button1 && onClick_) {
      // Set before Render, which reads it to choose the bevel.
      pressed_ = true;
      if (look_.pushButton)
        Render();
    }
    break;
  case ButtonRelease:
    if (event.xbutton.button == Button3 && contextPressed_) {
      // Cleared before the callback runs, as no member may be touched once it has destroyed the
      // control.
      contextPressed_ = false;
      if (Inside(event.xbutton)) {
        const std::function<void()> click = onContextClick_; // it may destroy this control
        click();
      }
    }
    // The button is compared first: after a Button3 callback has destroyed this control, the test
    // fails there and pressed_ is not read.
    if (event.xbutton.button == Button1 && pressed_) {
      // The button is drawn raised again before its handler runs, even when the release falls
      // outside and no click follows.
      pressed_ = false;
      if (look_.pushButton)
        Render();
      if (Inside(event.xbutton)) {
        const std::function<void()> click = onClick_; // the handler may destroy this control
        click();
      }
    }
    break;
  }
}

} // namespace platform::x11
