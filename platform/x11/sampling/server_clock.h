#pragma once
// The X server's own clock (SYNC's SERVERTIME counter, in milliseconds), and waits on it. A
// question sent behind a wait is answered when the wait ends: the process sleeps until then,
// instead of waking once for its own clock and once more for the answer. A wait holds back
// every request behind it on its connection.
#include <xcb/sync.h>
#include <xcb/xcb.h>

#include "platform/x11/loop/timer_schedule.h"

namespace platform::x11 {

// 0 where the server lacks SYNC or the counter (two round trips).
xcb_sync_counter_t FindServerClock(xcb_connection_t *xcb);
// The requests sent after this wait `delay` ms of the server's clock, counted from when the
// server takes the wait.
void AwaitServerTime(xcb_connection_t *xcb, xcb_sync_counter_t clock, Millis delay);
// Reads what has come on a connection that sends only waits and questions with replies of their
// own: false when an error came (a wait refused) or the connection broke. A question that does
// not wait would be answered at once, and asked again and again.
bool ReadWaitingAnswers(xcb_connection_t *xcb);

} // namespace platform::x11
