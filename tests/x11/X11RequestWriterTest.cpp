// Requests written past xcb through its socket: they reach the server after everything xcb
// already held, and xcb keeps matching replies and errors to requests however many go by.
#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "X11Fixture.h"
#include "platform/x11/X11RequestWriter.h"

namespace nestora::x11test {
namespace {

struct Connection {
    xcb_connection_t* c;
    explicit Connection(const std::string& display) : c(xcb_connect(display.c_str(), nullptr)) {}
    ~Connection() { xcb_disconnect(c); }
};

// The next event within the deadline, or null.
std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> nextEvent(xcb_connection_t* c,
                                                                     int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (xcb_generic_event_t* ev = xcb_poll_for_event(c))
            return {ev, &std::free};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            return {nullptr, &std::free};
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&p, 1, static_cast<int>(left));
    }
}

// The answer to a request within the deadline: 1 with a reply, 2 with an error, 0 when none came
// (xcb lost track of which request an answer belongs to).
int answer(xcb_connection_t* c, unsigned int sequence, std::uint8_t* errorCode) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    xcb_flush(c);
    while (std::chrono::steady_clock::now() < end) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (xcb_poll_for_reply(c, sequence, &reply, &error)) {
            const int kind = reply ? 1 : error ? 2 : 0;
            if (error && errorCode)
                *errorCode = error->error_code;
            std::free(reply);
            std::free(error);
            return kind;
        }
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&p, 1, 50);
    }
    return 0;
}

class RequestWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(xcb_connection_has_error(conn.c));
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn.c)).data;
        window = xcb_generate_id(conn.c);
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(conn.c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                          &mask);
        ASSERT_EQ(answer(conn.c, xcb_get_input_focus(conn.c).sequence, nullptr), 1);
    }
    // A client message to our own window; with an empty mask it comes back to us, its creator.
    xcb_client_message_event_t message(std::uint32_t tag) const {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = window;
        ev.type = XCB_ATOM_STRING;
        ev.data.data32[0] = tag;
        return ev;
    }

    Connection conn{XServerEnvironment::display()};
    xcb_window_t window = 0;
};

TEST_F(RequestWriterTest, WrittenAfterWhatXcbHeldAndInCallOrder) {
    x11::RequestWriter writer(conn.c);
    // Buffered by xcb, not flushed: the writer must not overtake it.
    const char value = 'x';
    xcb_change_property(conn.c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        1, &value);
    for (std::uint32_t tag : {1u, 2u, 3u}) {
        auto ev = message(tag);
        writer.sendEvent(window, 0, &ev);
    }
    EXPECT_FALSE(writer.empty());
    ASSERT_TRUE(writer.write());
    EXPECT_TRUE(writer.empty());

    auto first = nextEvent(conn.c, 5000);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->response_type & 0x7F, XCB_PROPERTY_NOTIFY);
    for (std::uint32_t tag : {1u, 2u, 3u}) {
        auto ev = nextEvent(conn.c, 5000);
        ASSERT_TRUE(ev);
        ASSERT_EQ(ev->response_type & 0x7F, XCB_CLIENT_MESSAGE);
        EXPECT_EQ(reinterpret_cast<xcb_client_message_event_t*>(ev.get())->data.data32[0], tag);
    }
}

TEST_F(RequestWriterTest, RepliesAndErrorsStillMatchAfterMoreThanASequenceSpan) {
    x11::RequestWriter writer(conn.c);
    // 80,000 requests without a reply, well past the 16-bit sequence numbers on the wire. The
    // events go nowhere: nobody selects button presses on the window.
    auto ev = message(0);
    for (int batch = 0; batch < 1600; ++batch) {
        for (int i = 0; i < 50; ++i)
            writer.sendEvent(window, XCB_EVENT_MASK_BUTTON_PRESS, &ev);
        ASSERT_TRUE(writer.write());
    }
    std::uint8_t code = 0;
    EXPECT_EQ(answer(conn.c, xcb_get_geometry(conn.c, 0x1FFFFF).sequence, &code), 2);
    EXPECT_EQ(code, XCB_DRAWABLE);
    EXPECT_EQ(answer(conn.c, xcb_get_geometry(conn.c, window).sequence, nullptr), 1);
    // And events still arrive after the requests that caused them.
    auto tagged = message(42);
    writer.sendEvent(window, 0, &tagged);
    ASSERT_TRUE(writer.write());
    auto back = nextEvent(conn.c, 5000);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->response_type & 0x7F, XCB_CLIENT_MESSAGE);
    EXPECT_EQ(reinterpret_cast<xcb_client_message_event_t*>(back.get())->data.data32[0], 42u);
}

}  // namespace
}  // namespace nestora::x11test
