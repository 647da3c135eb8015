#pragma once
// The desktop portal's screen cast as libportal talks to it, without a dialog: every request
// is granted at once with the producer's streams, and what the client asked is kept for the
// test, which reads it and moves the pointer through a control interface of its own:
//
//   object /test, interface test.msw.ScreenCastDouble:
//     Point(i monitor, i x, i y)   the pointer at that stream pixel (monitor -1: off all)
//     EndStream(i monitor)         the compositor ends that stream
//     Resize(i monitor, i width, i height, i late_ms)
//                                  that stream's frames at a new size, agreed anew, the
//                                  first of them late_ms late
//     Relayout(as monitors)        the monitors changed (MONITOR as on the command line): the
//                                  compositor ends every stream and closes every session,
//                                  and the next Start casts the new ones
//     StopSharing()                the user stops sharing at the desktop's indicator: every
//                                  stream ends and every session closes
//     PointerOnly()                buffers carry the pointer alone from now on (as the
//                                  scenario's --pointer-only says)
//     State() -> a{sv}             created, started, closed (by the client), open (u);
//                                  cursor_mode, persist_mode (u), restore_token (s): the last
//                                  SelectSources options
#include <gio/gio.h>

#include <map>
#include <string>

#include "portal_scenario.h"
#include "stream_producer.h"

namespace test_portal {

class ScreencastPortal {
public:
  ScreencastPortal(GDBusConnection *bus, const Scenario &scenario, StreamProducer &producer);
  ~ScreencastPortal();
  ScreencastPortal(const ScreencastPortal &) = delete;
  ScreencastPortal &operator=(const ScreencastPortal &) = delete;

  static void OnCall(GDBusConnection *, const char *sender, const char *path, const char *interface,
                     const char *method, GVariant *parameters, GDBusMethodInvocation *invocation,
                     gpointer data);
  static GVariant *OnGetProperty(GDBusConnection *, const char *, const char *, const char *,
                                 const char *property, GError **, gpointer data);

private:
  void Respond(const char *sender, GVariant *options, GVariant *results);
  void CreateSession(const char *sender, GVariant *options, GDBusMethodInvocation *invocation);
  void Start(const char *sender, const char *session, GVariant *options,
             GDBusMethodInvocation *invocation);
  void OpenPipeWireRemote(GDBusMethodInvocation *invocation);
  void CloseSession(const std::string &path, GDBusMethodInvocation *invocation);
  GVariant *Streams() const;
  GVariant *State() const;

  GDBusConnection *bus_;
  const Scenario &scenario_;
  StreamProducer &producer_;
  GDBusNodeInfo *portalInfo_, *sessionInfo_, *controlInfo_;
  guint portalId_ = 0, controlId_ = 0;
  // The compositor ends the cast: every session is closed, as its Closed signal tells.
  void EndSessions();

  struct Session {
    guint registration;
    std::string owner; // the client's unique name
  };
  std::map<std::string, Session> sessions_; // open ones, by path
  unsigned created_ = 0, started_ = 0, closed_ = 0;
  std::uint32_t cursorMode_ = 0, persistMode_ = 0;
  std::string restoreToken_;
};

} // namespace test_portal
