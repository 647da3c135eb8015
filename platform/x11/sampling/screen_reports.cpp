#include "platform/x11/sampling/screen_reports.h"

#include <X11/extensions/Xdamage.h>
#include <xcb/damage.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <string>

#include "platform/x11/core/xcb_reply.h"
#include "platform/x11/loop/event_loop.h"

namespace platform::x11 {

namespace {

bool SamePixels(const CaptureBuffer &a, const CaptureBuffer &b) {
  if (a.Side() != b.Side())
    return false;
  for (int row = 0; row < a.Side(); ++row)
    for (int column = 0; column < a.Side(); ++column)
      if (a.Pixel(column, row) != b.Pixel(column, row))
        return false;
  return true;
}

bool SameSquare(const Square &a, const Square &b) {
  return a.left == b.left && a.top == b.top && a.side == b.side;
}

const xcb_query_extension_reply_t *Present(xcb_connection_t *xcb, xcb_extension_t *id) {
  const xcb_query_extension_reply_t *extension = xcb_get_extension_data(xcb, id);
  return extension && extension->present ? extension : nullptr;
}

} // namespace

std::unique_ptr<ScreenReports> ScreenReports::Start(xcb_connection_t *side,
                                                    const Connection &windows, TickPacer &pacer,
                                                    std::function<void()> collect) {
  std::unique_ptr<ScreenReports> reports(
      new ScreenReports(side, windows, pacer, std::move(collect)));
  if (!reports->Setup())
    return nullptr; // the Damage object, if made, goes with the connection
  return reports;
}

ScreenReports::ScreenReports(xcb_connection_t *side, const Connection &windows, TickPacer &pacer,
                             std::function<void()> collect)
    : side_(side), windows_(windows), pacer_(pacer), collect_(std::move(collect)) {}

bool ScreenReports::Setup() {
  const auto *damage = Present(side_, &xcb_damage_id);
  const auto *fixes = Present(side_, &xcb_xfixes_id);
  const auto *input = Present(side_, &xcb_input_id);
  if (!damage || !fixes || !input)
    return false;
  damageEvent_ = damage->first_event;
  fixesEvent_ = fixes->first_event;
  inputOpcode_ = input->major_opcode;
  // Each extension serves a client only once it has said which version it speaks.
  const XcbReply<xcb_damage_query_version_reply_t> damageVersion(
      xcb_damage_query_version_reply(side_, xcb_damage_query_version(side_, 1, 1), nullptr));
  const XcbReply<xcb_xfixes_query_version_reply_t> fixesVersion(
      xcb_xfixes_query_version_reply(side_, xcb_xfixes_query_version(side_, 5, 0), nullptr));
  const XcbReply<xcb_input_xi_query_version_reply_t> inputVersion(
      xcb_input_xi_query_version_reply(side_, xcb_input_xi_query_version(side_, 2, 2), nullptr));
  if (!damageVersion || damageVersion->major_version < 1 || !fixesVersion ||
      fixesVersion->major_version < 2 || !inputVersion || inputVersion->major_version < 2 ||
      (inputVersion->major_version == 2 && inputVersion->minor_version < 1))
    return false; // raw events reach every client from XInput 2.1 on

  const xcb_window_t root = windows_.Root();
  const std::string selection = "_NET_WM_CM_S" + std::to_string(windows_.ScreenNumber());
  const XcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
      side_,
      xcb_intern_atom(side_, 0, static_cast<std::uint16_t>(selection.size()), selection.c_str()),
      nullptr));
  if (!atom)
    return false;
  compositorSelection_ = atom->atom;
  xcb_xfixes_select_selection_input(side_, root, compositorSelection_,
                                    XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                        XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                        XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
  // Asked after the selection above, so that no change of owner falls between.
  const XcbReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
      side_, xcb_get_selection_owner(side_, compositorSelection_), nullptr));
  if (!owner)
    return false;
  compositor_ = owner->owner;
  damage_ = xcb_generate_id(side_);
  xcb_generic_error_t *error = xcb_request_check(
      side_, xcb_damage_create_checked(side_, damage_, root, XCB_DAMAGE_REPORT_LEVEL_BOUNDING_BOX));
  const bool made = error == nullptr;
  std::free(error);
  // The windows' connection re-arms it: the library must know the extension there too.
  int event, errorBase;
  return made && XDamageQueryExtension(windows_.Dpy(), &event, &errorBase);
}

void ScreenReports::SelectMotion(bool on) {
  struct {
    xcb_input_event_mask_t head;
    std::uint32_t bits;
  } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
         on ? std::uint32_t{XCB_INPUT_XI_EVENT_MASK_RAW_MOTION} : 0u};
  xcb_input_xi_select_events(side_, windows_.Root(), 1, &mask.head);
  xcb_flush(side_);
}

bool ScreenReports::Handle(const xcb_generic_event_t &event) {
  const std::uint8_t type = event.response_type & 0x7f;
  if (type == damageEvent_ + XCB_DAMAGE_NOTIFY) {
    const auto &notify = reinterpret_cast<const xcb_damage_notify_event_t &>(event);
    damaged_.Add(notify.area.x, notify.area.y, notify.area.width, notify.area.height);
    if (Composited())
      proof_.Reported({notify.area.x, notify.area.y, notify.area.width, notify.area.height},
                      NowMs());
    return last_ && damaged_.Touches(lastSquare_);
  }
  if (type == fixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
    const auto &notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t &>(event);
    if (notify.selection != compositorSelection_)
      return false;
    compositor_ =
        notify.subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER ? notify.owner : XCB_NONE;
    // What was read before may have been drawn since without a report; the new owner's
    // painting is not yet seen reported.
    last_.reset();
    proof_.OwnerChanged();
    return true;
  }
  if (type == XCB_GE_GENERIC) {
    const auto &generic = reinterpret_cast<const xcb_ge_generic_event_t &>(event);
    return generic.extension == inputOpcode_ && generic.event_type == XCB_INPUT_RAW_MOTION;
  }
  return false;
}

bool ScreenReports::Trusted() const {
  return !Composited() || proof_.Proven(NowMs());
}

bool ScreenReports::ChecksRepaint() const {
  return Composited() && proof_.Checks(NowMs());
}

void ScreenReports::BeforeOwnRepaint(const RootBox &box) {
  if (!ChecksRepaint())
    return;
  // Emptied on the windows' connection before the repaint goes out, so that the compositing
  // manager's painting of it is reported anew. The box of what came before stays: drawing it
  // covers was reported, and the squares it touches are read again.
  XDamageSubtract(windows_.Dpy(), damage_, None, None);
  proof_.Repainted(box, NowMs());
}

std::unique_ptr<CaptureBuffer> ScreenReports::LastRead(const Square &square) const {
  if (!HoldsLast() || !SameSquare(square, lastSquare_))
    return nullptr;
  return std::make_unique<CaptureBuffer>(*last_);
}

void ScreenReports::BeforeRead(const Square &square, bool changing) {
  // Not re-armed, the box still touches the square: nothing read now is kept as still true.
  if (!Rearms(square, changing))
    return;
  Collect();
  // Emptied by the windows' connection, in order before its read: drawing after the read is
  // reported anew. A report still on its way was sent before, for drawing the read sees; it
  // only makes the next tick read once more.
  XDamageSubtract(windows_.Dpy(), damage_, None, None);
  damaged_.Clear();
}

void ScreenReports::Store(const Square &square, const CaptureBuffer &pixels) {
  const bool same = last_ && SameSquare(square, lastSquare_) && SamePixels(pixels, *last_);
  if (!same)
    pacer_.Changed();
  if (!Trusted())
    return;
  lastSquare_ = square;
  lastRun_ = proof_.Run();
  last_ = std::make_unique<CaptureBuffer>(pixels);
}

} // namespace platform::x11
