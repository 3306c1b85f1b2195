// Many small requests in one write. A burst of follow writes is one move-and-resize message per
// window; sent one by one through xcb each pays xcb's lock and copy. Here they are laid out in
// wire form and written at once through the socket taken from xcb, the way Xlib shares a
// connection with xcb. Requests written this way expect no reply.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace nestora::x11 {

class RequestWriter {
  public:
    explicit RequestWriter(xcb_connection_t* connection) : conn_(connection) {}
    RequestWriter(const RequestWriter&) = delete;
    RequestWriter& operator=(const RequestWriter&) = delete;

    // Queues a SendEvent request of a 32-byte event to the destination with the event mask.
    void sendEvent(xcb_window_t destination, std::uint32_t eventMask, const void* event32) {
        if (count_ == queued_.size())
            queued_.emplace_back();
        xcb_send_event_request_t& r = queued_[count_++];
        r.major_opcode = XCB_SEND_EVENT;
        r.propagate = 0;
        r.length = sizeof(xcb_send_event_request_t) / 4;
        r.destination = destination;
        r.event_mask = eventMask;
        std::memcpy(r.event, event32, sizeof r.event);
    }
    bool empty() const { return count_ == 0; }
    // Writes every queued request, after everything xcb already holds. False (and nothing
    // written) when the connection is broken.
    bool write();

  private:
    xcb_connection_t* conn_;
    std::vector<xcb_send_event_request_t> queued_;
    std::size_t count_ = 0;
    std::uint64_t lastSync_ = 0;  // the sequence of the last request we made expect a reply
};

}  // namespace nestora::x11
