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

namespace {

xcb_sync_int64_t Value(std::int64_t value) {
  return {static_cast<std::int32_t>(value >> 32), static_cast<std::uint32_t>(value)};
}

// `counter` at or past `value`; never past it by so much that a counter notification is sent.
xcb_sync_waitcondition_t AtLeast(xcb_sync_counter_t counter, std::uint32_t valueType,
                                 std::int64_t value) {
  xcb_sync_waitcondition_t wait{};
  wait.trigger.counter = counter;
  wait.trigger.wait_type = valueType;
  wait.trigger.wait_value = Value(value);
  wait.trigger.test_type = XCB_SYNC_TESTTYPE_POSITIVE_COMPARISON;
  wait.event_threshold = Value(INT64_MAX);
  return wait;
}

} // namespace

xcb_sync_counter_t CreateWakeCounter(xcb_connection_t *xcb) {
  const xcb_sync_counter_t counter = xcb_generate_id(xcb);
  xcb_generic_error_t *error =
      xcb_request_check(xcb, xcb_sync_create_counter_checked(xcb, counter, Value(0)));
  const bool refused = error != nullptr;
  std::free(error);
  return refused ? 0 : counter;
}

void AwaitServerTimeOrWake(xcb_connection_t *xcb, xcb_sync_counter_t clock, Millis delay,
                           xcb_sync_counter_t wake, std::int64_t value) {
  // Absolute for the wake counter: a raise the server takes before the wait already ends it.
  const xcb_sync_waitcondition_t waits[] = {AtLeast(clock, XCB_SYNC_VALUETYPE_RELATIVE, delay),
                                            AtLeast(wake, XCB_SYNC_VALUETYPE_ABSOLUTE, value)};
  xcb_sync_await(xcb, 2, waits);
}

void RaiseWakeCounter(xcb_connection_t *xcb, xcb_sync_counter_t wake) {
  xcb_sync_change_counter(xcb, wake, Value(1));
  xcb_flush(xcb);
}

} // namespace platform::x11
