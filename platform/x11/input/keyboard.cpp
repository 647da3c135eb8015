/*
 * Opens the user's input method and turns key presses into text through it. InputMethod makes the
 * connection, and each InputContext binds one window to it. When no method opens or no style
 * suits, the context stays empty and Characters reads the keymap directly, so typing still works
 * without composing.
 */
#include "platform/x11/input/keyboard.h"

#include <clocale>
#include <string>

#include "platform/x11/input/key_text.h"

namespace platform::x11 {

namespace {

XIM OpenIm(Display *display) {
  // An unsupported locale falls back to "C" before the input method is opened, since XOpenIM works
  // from the current locale.
  if (!std::setlocale(LC_CTYPE, "") || !XSupportsLocale())
    std::setlocale(LC_CTYPE, "C");
  // XMODIFIERS may name an IM server that is not running; Xlib's own then still composes.
  XSetLocaleModifiers("");
  if (XIM im = XOpenIM(display, nullptr, nullptr, nullptr))
    return im;
  XSetLocaleModifiers("@im=none");
  return XOpenIM(display, nullptr, nullptr, nullptr);
}

// The first style both sides can do without drawing preedit or status text for the IM.
XIMStyle ChooseStyle(XIM im) {
  XIMStyles *styles = nullptr;
  // XGetIMValues returns null on success, otherwise the name of the first argument it could not
  // obtain.
  if (XGetIMValues(im, XNQueryInputStyle, &styles, nullptr) != nullptr || !styles)
    return 0;
  // The list is the caller's to free, and the owner does so on either return below.
  const XMemoryOwner owner(nullptr, styles);
  for (const XIMStyle wanted :
       {XIMPreeditNothing | XIMStatusNothing, XIMPreeditNone | XIMStatusNone,
        XIMPreeditNothing | XIMStatusNone, XIMPreeditNone | XIMStatusNothing})
    for (unsigned short i = 0; i < styles->count_styles; ++i)
      if (styles->supported_styles[i] == wanted)
        return wanted;
  return 0;
}

} // namespace

InputMethod::InputMethod(Display *display) : im_(display, OpenIm(display)) {}

InputContext::InputContext(const InputMethod &method, Window window) {
  if (!method.Get())
    return;
  const XIMStyle style = ChooseStyle(method.Get());
  if (!style)
    return;
  ic_ = IcOwner(nullptr, XCreateIC(method.Get(), XNInputStyle, style, XNClientWindow, window,
                                   XNFocusWindow, window, nullptr));
}

long InputContext::EventMask() const {
  long mask = 0;
  // A failed query counts as no extra events, so the form keeps its basic mask.
  if (ic_ && XGetICValues(ic_.Get(), XNFilterEvents, &mask, nullptr) != nullptr)
    mask = 0;
  return mask;
}

void InputContext::Focus(bool focused) {
  if (!ic_)
    return;
  if (focused)
    XSetICFocus(ic_.Get());
  else
    XUnsetICFocus(ic_.Get());
}

Text InputContext::Characters(XKeyEvent &key) {
  KeySym keysym = NoSymbol;
  if (!ic_) {
    char buffer[32];
    const int n = XLookupString(&key, buffer, sizeof buffer, &keysym, nullptr);
    return KeysymIsNotCharacter(keysym) ? Text()
                                        : KeyUnitsFromLatin1({buffer, static_cast<std::size_t>(n)});
  }
  std::string buffer(32, '\0');
  Status status = 0;
  int n = Xutf8LookupString(ic_.Get(), &key, buffer.data(), static_cast<int>(buffer.size()),
                            &keysym, &status);
  // On overflow nothing was written and n is the size needed: for 40 bytes the buffer grows from
  // 32 to 40 and the same event is looked up again.
  if (status == XBufferOverflow) {
    buffer.resize(static_cast<std::size_t>(n));
    n = Xutf8LookupString(ic_.Get(), &key, buffer.data(), static_cast<int>(buffer.size()), &keysym,
                          &status);
  }
  // Other statuses mean no text, only a symbol or nothing, so the buffer must not be read.
  if ((status != XLookupChars && status != XLookupBoth) || KeysymIsNotCharacter(keysym))
    return Text();
  return KeyUnitsFromUtf8({buffer.data(), static_cast<std::size_t>(n)});
}

} // namespace platform::x11
