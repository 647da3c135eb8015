#pragma once
// An XCB reply, which the caller frees with free(), owned.
#include <cstdlib>
#include <memory>

namespace platform::x11 {

struct XcbReplyFree {
  void operator()(void *reply) const { std::free(reply); }
};
template <class Reply> using XcbReply = std::unique_ptr<Reply, XcbReplyFree>;

} // namespace platform::x11
