#pragma once
// The X server's own clock (SYNC's SERVERTIME counter, in milliseconds), and waits on it. A
// question sent behind a wait is answered when the wait ends: the process sleeps until then,
// instead of waking once for its own clock and once more for the answer. A wait holds back
// every request behind it on its connection.
#include <xcb/sync.h>
#include <xcb/xcb.h>

#include <cstdint>

#include "platform/x11/loop/timer_schedule.h"

namespace platform::x11 {

// 0 where the server lacks SYNC or the counter (two round trips).
xcb_sync_counter_t FindServerClock(xcb_connection_t *xcb);
// A counter of the program's own, at 0, that another connection raises to end a wait early;
// 0 where the server refuses it (one round trip).
xcb_sync_counter_t CreateWakeCounter(xcb_connection_t *xcb);
// The requests sent after this wait `delay` ms of the server's clock, or until `wake` reaches
// `value`, whichever comes first.
void AwaitServerTimeOrWake(xcb_connection_t *xcb, xcb_sync_counter_t clock, Millis delay,
                           xcb_sync_counter_t wake, std::int64_t value);
// Raises `wake` by one, on any connection to the same server: one request, no reply.
void RaiseWakeCounter(xcb_connection_t *xcb, xcb_sync_counter_t wake);

} // namespace platform::x11
