// Construction, tear-down and window-level behaviour of the zezazizer controller.
#include "zezazizer/ZezazizerWindowController.h"

namespace nestora {

// The constructor is private. weak_from_this only yields a live pointer once a shared_ptr owns the
// object, so wire() has to run here, after construction, and not inside the constructor.
std::shared_ptr<ZezazizerWindowController> ZezazizerWindowController::create(
    Platform& platform, DebugLog& log, std::unique_ptr<HostWindow> window) {
    std::shared_ptr<ZezazizerWindowController> controller(
        new ZezazizerWindowController(platform, log, std::move(window)));
    controller->wire();
    return controller;
}

ZezazizerWindowController::ZezazizerWindowController(Platform& platform, DebugLog& log,
                                                     std::unique_ptr<HostWindow> window)
    : platform_(platform),
      log_(log),
      ax_(platform.ax, platform.systemLog),
      window_(std::move(window)) {}

// Stops the snap timer and drops the workspace subscriptions before the window's callbacks are
// cleared, so no tick or event reaches a half-destroyed controller.
ZezazizerWindowController::~ZezazizerWindowController() {
    if (snapTimer_)
        snapTimer_->invalidate();
    observers_.clear();  // unregisters from the workspace
    // The window may outlive nothing that points back here: drop its callbacks first.
    if (window_)
        window_->setEvents({});
}

void ZezazizerWindowController::wire() {
    // Every callback holds the controller weakly and does nothing once it is gone.
    std::weak_ptr<ZezazizerWindowController> weak = weak_from_this();
    // Turns a member-function pointer into a callback that locks the weak pointer and forwards its
    // arguments. After the controller is gone, calling it does nothing.
    auto bind = [weak](auto member) {
        return [weak, member](auto&&... args) {
            if (auto self = weak.lock())
                ((*self).*member)(std::forward<decltype(args)>(args)...);
        };
    };

    HostWindowEvents events;
    events.onMove = bind(&ZezazizerWindowController::windowDidMove);
    events.onResize = bind(&ZezazizerWindowController::windowDidResize);
    events.onEndLiveResize = bind(&ZezazizerWindowController::windowDidEndLiveResize);
    events.onBecomeKey = bind(&ZezazizerWindowController::windowDidBecomeKey);
    events.onToggleFullScreen = bind(&ZezazizerWindowController::toggleFullScreenMode);
    events.onCancel = bind(&ZezazizerWindowController::exitFullScreenMode);
    events.onSelect = bind(&ZezazizerWindowController::selectTab);
    events.onRelease = bind(&ZezazizerWindowController::releaseTab);
    events.onAdd = bind(&ZezazizerWindowController::showPicker);
    events.onExitFullScreen = bind(&ZezazizerWindowController::exitFullScreenMode);
    // The click position is ignored; any click on the empty content area opens the picker.
    events.onPickWindow = [weak](Point) {
        if (auto self = weak.lock())
            self->showPicker();
    };
    events.onClose = [weak] {
        if (auto self = weak.lock()) {
            if (self->onWindowClosed)
                self->onWindowClosed();
        }
    };
    // Once the controller is gone, zoom keeps the platform's proposed frame.
    events.standardFrame = [weak](Rect proposed) {
        auto self = weak.lock();
        return self ? self->windowWillUseStandardFrame(proposed) : proposed;
    };
    // Unconstrained frames are accepted only while the controller lives and is in its own
    // full-screen mode.
    events.acceptsUnconstrainedFrame = [weak] {
        auto self = weak.lock();
        return self && self->isFullScreenMode;
    };
    window_->setEvents(std::move(events));
    // Draws the initial, empty tab bar and the empty state.
    refreshTabBar();

    using Kind = WorkspaceEvent::Kind;
    observers_.push_back(platform_.workspace.subscribe(
        Kind::applicationTerminated, bind(&ZezazizerWindowController::appDidTerminate)));
    observers_.push_back(platform_.workspace.subscribe(
        Kind::applicationActivated, bind(&ZezazizerWindowController::appDidActivate)));
    observers_.push_back(
        platform_.workspace.subscribe(Kind::screenParametersChanged, [weak](const WorkspaceEvent&) {
            if (auto self = weak.lock())
                self->screenParametersChanged();
        }));

    // Runs snapTick every snapPeriod (one second) until the timer is invalidated.
    snapTimer_ = platform_.queue.repeating(snapPeriod, [weak] {
        if (auto self = weak.lock())
            self->snapTick();
    });
}

void ZezazizerWindowController::showWindow() {
    window_->show();
}

// Zoom fills the visible frame of the window's screen. Without one, it uses the main screen's, and
// failing both, the default frame.
Rect ZezazizerWindowController::windowWillUseStandardFrame(const Rect& defaultFrame) {
    if (auto screen = window_->screen())
        return screen->visibleFrame;
    if (auto main = platform_.screens.mainScreen())
        return main->visibleFrame;
    return defaultFrame;
}

}  // namespace nestora
