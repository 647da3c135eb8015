#include "platform/x11/sampling/server_clock.h"

#include <xcb/xcbext.h>

#include <cstdint>
#include <cstdlib>

#include "platform/x11/core/xcb_reply.h"
#include "platform/x11/sampling/system_counters.h"

namespace platform::x11 {

xcb_sync_counter_t FindServerClock(xcb_connection_t *xcb) {
  const xcb_query_extension_reply_t *extension = xcb_get_extension_data(xcb, &xcb_sync_id);
  if (!extension || !extension->present)
    return 0;
  const XcbReply<xcb_sync_initialize_reply_t> version(xcb_sync_initialize_reply(
      xcb, xcb_sync_initialize(xcb, XCB_SYNC_MAJOR_VERSION, XCB_SYNC_MINOR_VERSION), nullptr));
  if (!version)
    return 0;
  const XcbReply<xcb_sync_list_system_counters_reply_t> counters(
      xcb_sync_list_system_counters_reply(xcb, xcb_sync_list_system_counters(xcb), nullptr));
  if (!counters)
    return 0;
  // The list follows the reply's 32-byte head; its length counts 4-byte units after that.
  const auto *bytes = reinterpret_cast<const std::uint8_t *>(counters.get());
  return FindSystemCounter(bytes + 32, std::size_t{counters->length} * 4, counters->counters_len,
                           "SERVERTIME")
      .value_or(0);
}

void AwaitServerTime(xcb_connection_t *xcb, xcb_sync_counter_t clock, Millis delay) {
  xcb_sync_waitcondition_t wait{};
  wait.trigger.counter = clock;
  wait.trigger.wait_type = XCB_SYNC_VALUETYPE_RELATIVE; // from the clock's value when it arrives
  wait.trigger.wait_value.hi = static_cast<std::int32_t>(delay >> 32);
  wait.trigger.wait_value.lo = static_cast<std::uint32_t>(delay);
  wait.trigger.test_type = XCB_SYNC_TESTTYPE_POSITIVE_COMPARISON;
  // Never past it by that much: no counter notification.
  wait.event_threshold.hi = INT32_MAX;
  wait.event_threshold.lo = UINT32_MAX;
  xcb_sync_await(xcb, 1, &wait);
}

bool ReadWaitingAnswers(xcb_connection_t *xcb) {
  bool refused = false;
  while (xcb_generic_event_t *event = xcb_poll_for_event(xcb)) {
    refused = refused || event->response_type == 0;
    std::free(event);
  }
  return !refused && !xcb_connection_has_error(xcb);
}

} // namespace platform::x11
