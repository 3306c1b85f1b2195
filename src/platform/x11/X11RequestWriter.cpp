// Requests in wire form, written through the socket taken from xcb.
#include "platform/x11/X11RequestWriter.h"

#include <sys/uio.h>
#include <xcb/xcbext.h>

namespace nestora::x11 {

namespace {

// xcb widens the 16-bit sequence numbers of events and errors against the last request that
// expects a reply, and inserts such a request itself before 65536 requests without one go by.
// Requests written past xcb never trigger that, so a reply-expecting request goes through xcb
// well before the distance could grow that far.
constexpr std::uint64_t syncInterval = 16384;

// Nothing is ever held back: every request is written before write() returns, so there is
// nothing to flush when xcb takes the socket back.
void returnSocket(void*) {}

}  // namespace

bool RequestWriter::write() {
    if (count_ == 0)
        return true;
    const std::size_t count = count_;
    count_ = 0;
    std::uint64_t sent = 0;
    if (!xcb_take_socket(conn_, returnSocket, nullptr, 0, &sent))
        return false;
    if (sent + count - lastSync_ >= syncInterval) {
        xcb_discard_reply(conn_, xcb_get_input_focus(conn_).sequence);
        if (!xcb_take_socket(conn_, returnSocket, nullptr, 0, &sent))
            return false;
        lastSync_ = sent;
    }
    static_assert(sizeof(xcb_send_event_request_t) == 44, "SendEvent is 11 words on the wire");
    iovec io{queued_.data(), count * sizeof(xcb_send_event_request_t)};
    return xcb_writev(conn_, &io, 1, count) != 0;
}

}  // namespace nestora::x11
