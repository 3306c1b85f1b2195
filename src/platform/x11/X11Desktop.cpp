// Wires the session to the interface implementations and the session's notifications to the
// workspace's subscribers.
#include "platform/x11/X11Desktop.h"

#include "platform/x11/X11Accessibility.h"
#include "platform/x11/X11Permissions.h"
#include "platform/x11/X11ScreenCapture.h"
#include "platform/x11/X11Screens.h"
#include "platform/x11/X11Session.h"
#include "platform/x11/X11SyntheticInput.h"
#include "platform/x11/X11WindowServer.h"
#include "platform/x11/X11Workspace.h"

namespace nestora::x11 {

struct X11Desktop::Impl {
    std::unique_ptr<Session> session;
    std::unique_ptr<X11Accessibility> accessibility;
    std::unique_ptr<X11WindowServer> windowServer;
    std::unique_ptr<X11Workspace> workspace;
    std::unique_ptr<X11Screens> screens;
    X11Permissions permissions;
    std::unique_ptr<X11ScreenCapture> capture;
    std::unique_ptr<X11SyntheticInput> input;
};

std::unique_ptr<X11Desktop> X11Desktop::connect(const char* display, MainQueue& queue,
                                                std::string* error) {
    std::unique_ptr<Session> session = Session::connect(display, error);
    if (!session) return nullptr;
    std::unique_ptr<X11Desktop> d(new X11Desktop());
    d->impl_ = std::make_unique<Impl>();
    Impl& i = *d->impl_;
    i.session = std::move(session);
    Session& s = *i.session;
    i.accessibility = std::make_unique<X11Accessibility>(s);
    i.windowServer = std::make_unique<X11WindowServer>(s);
    i.workspace = std::make_unique<X11Workspace>(s, queue);
    i.screens = std::make_unique<X11Screens>(s);
    i.capture = std::make_unique<X11ScreenCapture>(s.displayName());
    i.input = std::make_unique<X11SyntheticInput>(s);
    X11Workspace* ws = i.workspace.get();
    s.setListener({[ws](Pid pid) { ws->applicationActivated(pid); },
                   [ws](Pid pid) { ws->processEnded(pid); }, [ws] { ws->screensChanged(); }});
    return d;
}

X11Desktop::~X11Desktop() {
    if (impl_ && impl_->session) impl_->session->setListener({});
}

Accessibility& X11Desktop::accessibility() { return *impl_->accessibility; }
WindowServer& X11Desktop::windowServer() { return *impl_->windowServer; }
Workspace& X11Desktop::workspace() { return *impl_->workspace; }
Screens& X11Desktop::screens() { return *impl_->screens; }
Permissions& X11Desktop::permissions() { return impl_->permissions; }
ScreenCapture& X11Desktop::screenCapture() { return *impl_->capture; }
SyntheticInput& X11Desktop::syntheticInput() { return *impl_->input; }

int X11Desktop::fileDescriptor() const { return impl_->session->fileDescriptor(); }
bool X11Desktop::processPendingEvents() { return impl_->session->processPendingEvents(); }
bool X11Desktop::waitUntil(const std::function<bool()>& pred, double seconds) {
    return impl_->session->waitUntil(pred, seconds);
}
void X11Desktop::setUnexpectedErrorHandler(std::function<void(const std::string&)> handler) {
    impl_->session->setUnexpectedErrorHandler(std::move(handler));
}
std::uint64_t X11Desktop::roundTrips() const { return impl_->session->roundTrips(); }

std::optional<Rect> X11Desktop::frameOfWindow(std::uint32_t window) const {
    const WindowRecord* w = impl_->session->window(window);
    if (!w || !w->haveGeometry) return std::nullopt;
    return impl_->session->outerFrameAX(*w);
}

void X11Desktop::orderBelow(std::uint32_t window, std::uint32_t above) {
    impl_->session->raise(window);
    impl_->session->raise(above);
}

}  // namespace nestora::x11
