// The program's own window on the simulated desktop: geometry with the platform's constraint,
// lazy layout, ordering in the simulated window list, key state, and the user's actions.
#include "platform/sim/SimHostWindow.h"

#include <algorithm>
#include <cmath>

#include "platform/sim/SimDesktop.h"

namespace nestora {

namespace {

// Returns the area two rectangles share, and 0 when they only touch or lie apart. For example,
// {0,0,100,100} and {50,50,100,100} overlap by 50 × 50 = 2500.
double overlap(const Rect& a, const Rect& b) {
    double w = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    double h = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    return (w > 0 && h > 0) ? w * h : 0;
}

// Calls an optional callback only when it is set, so an event the controller never registered is a
// silent no-op.
template <class F, class... Args>
void fire(const F& f, Args&&... args) {
    if (f)
        f(std::forward<Args>(args)...);
}

}  // namespace

// Centres the frame on the first screen's visible frame, with the title bar added to the height.
// Flooring keeps the origin on whole points. With no screens it centres on an empty rectangle. The
// laid-out area is taken now so that contentAreaScreenRect() is valid before any layout has run.
SimHostWindow::SimHostWindow(SimDesktop& desktop) : desktop_(&desktop) {
    double width = hostwindow::initialContentWidth;
    double height = hostwindow::initialContentHeight + titleBarHeight;
    Rect v = desktop.screens_.empty() ? Rect{} : desktop.screens_.front().visibleFrame;
    frame_ = {std::floor(v.x + (v.width - width) / 2), std::floor(v.y + (v.height - height) / 2),
              width, height};
    space_ = desktop.currentDesktop();
    laidOutArea_ = localContentArea();
}

// Queued layout and key tasks hold only a weak_ptr to alive_, which expires with this object, so
// they do nothing afterwards. A window that was never shown has no number and so has no entry in
// the window list.
SimHostWindow::~SimHostWindow() {
    *alive_ = false;
    if (!desktop_)
        return;
    auto& hosts = desktop_->hosts_;
    hosts.erase(std::remove(hosts.begin(), hosts.end(), this), hosts.end());
    if (number_ != 0)
        desktop_->removeFromOrder(number_);
}

// --- Geometry ---

std::optional<Screen> SimHostWindow::screenFor(const Rect& frame) {
    // Picks the screen with the largest overlap; on a tie the earlier screen wins. A frame
    // touching no screen gets no screen.
    if (!desktop_)
        return std::nullopt;
    const Screen* best = nullptr;
    double bestArea = 0;
    for (const Screen& s : desktop_->screens_) {
        double area = overlap(s.frame, frame);
        if (area > bestArea) {
            bestArea = area;
            best = &s;
        }
    }
    if (!best)
        return std::nullopt;
    return *best;
}

std::optional<Screen> SimHostWindow::screen() {
    return screenFor(frame_);
}

// The minimum size applies even when the controller accepts unconstrained frames. A frame off
// every screen is held to the first screen. Only the top edge is pulled back: with a visible maxY
// of 875, a frame at y 600 with height 400 (maxY 1000) moves to y 475. Sides and bottom are left
// alone.
Rect SimHostWindow::constrain(Rect frame) {
    frame.width = std::max(frame.width, hostwindow::minimumWidth);
    frame.height = std::max(frame.height, hostwindow::minimumHeight);
    if (events_.acceptsUnconstrainedFrame && events_.acceptsUnconstrainedFrame())
        return frame;
    std::optional<Screen> s = screenFor(frame);
    if (!s && desktop_ && !desktop_->screens_.empty())
        s = desktop_->screens_.front();
    if (!s)
        return frame;
    const Rect& v = s->visibleFrame;
    // The title bar must stay reachable: never above the visible frame, never taller than it.
    if (frame.height > v.height)
        frame.height = std::max(v.height, hostwindow::minimumHeight);
    if (frame.maxY() > v.maxY())
        frame.y = v.maxY() - frame.height;
    return frame;
}

// Coordinates are relative to the frame's origin. The title bar is left out unless chrome is
// hidden. Insets widen or extend the area beyond the frame: y is pushed down by contentBottom, and
// the top stops below the tab bar and its inset.
Rect SimHostWindow::localContentArea() const {
    double contentHeight = chromeHidden_ ? frame_.height : frame_.height - titleBarHeight;
    double x = insets_.contentLeading;
    double y = -insets_.contentBottom;
    double width = frame_.width - insets_.contentLeading + insets_.contentTrailing;
    double top = contentHeight - insets_.tabBarTop - hostwindow::tabBarHeight;
    return {x, y, width, top - y};
}

// The origin follows the current frame, but the size is the one from the last layout. A size
// change that is still waiting for layout therefore reads as the old size here.
Rect SimHostWindow::contentAreaScreenRect() {
    return {frame_.x + laidOutArea_.x, frame_.y + laidOutArea_.y, laidOutArea_.width,
            laidOutArea_.height};
}

void SimHostWindow::layoutNow() {
    ++layoutCount_;
    laidOutArea_ = localContentArea();
    layoutPending_ = false;
}

// At most one layout task is queued at a time. The task checks layoutPending_ again because a
// layoutNow() in between may already have done the work; the check keeps layoutCount from counting
// twice.
void SimHostWindow::scheduleLayout() {
    if (layoutPending_ || !desktop_)
        return;
    layoutPending_ = true;
    // The display cycle at the end of the turn lays out whatever is still pending.
    std::weak_ptr<bool> alive = alive_;
    desktop_->queue().async([this, alive] {
        if (alive.expired())
            return;
        if (layoutPending_)
            layoutNow();
        layoutPending_ = false;
    });
}

// A pure move needs no layout because laidOutArea_ is relative to the origin. onResize fires
// before onMove, and both fire synchronously.
void SimHostWindow::applyFrame(const Rect& frame, bool layout) {
    Rect old = frame_;
    frame_ = frame;
    if (layout) {
        layoutNow();
    } else if (frame.size() != old.size()) {
        scheduleLayout();
    }
    if (frame.size() != old.size())
        fire(events_.onResize);
    if (frame.origin() != old.origin())
        fire(events_.onMove);
}

// Every call is counted, including ones that end as no-ops. If the constrained frame equals the
// current one, no event fires and no layout runs.
void SimHostWindow::setFrame(const Rect& frame, bool display) {
    ++setFrameCount_;
    Rect f = constrain(frame);
    if (f == frame_)
        return;
    applyFrame(f, display);
}

void SimHostWindow::setContentInsets(const ContentInsets& insets) {
    insets_ = insets;
    scheduleLayout();
}

void SimHostWindow::setChromeHidden(bool hidden) {
    chromeHidden_ = hidden;
    scheduleLayout();
}

// --- Ordering and state ---

void SimHostWindow::orderBelow(std::uint32_t windowNumber) {
    ++orderBelowCount_;
    if (!desktop_)
        return;
    auto& order = desktop_->order_;
    auto target = std::find(order.begin(), order.end(), windowNumber);
    if (target == order.end() || windowNumber == number_)
        return;
    if (number_ == 0)
        number_ = desktop_->nextNumber();
    if (!visible_)
        space_ = desktop_->currentDesktop();
    visible_ = true;
    desktop_->removeFromOrder(number_);
    target = std::find(order.begin(), order.end(), windowNumber);
    order.insert(target + 1, number_);
}

// Only one host window wants key at a time. A window that was already visible keeps the desktop it
// was on.
void SimHostWindow::show() {
    if (!desktop_)
        return;
    if (number_ == 0)
        number_ = desktop_->nextNumber();
    // A window coming on screen appears on the showing desktop.
    if (!visible_)
        space_ = desktop_->currentDesktop();
    visible_ = true;
    for (SimHostWindow* other : desktop_->hosts_)
        other->keyWanted_ = false;
    keyWanted_ = true;
    desktop_->bringToFront(number_);
    refreshKey();
}

// The window number is kept, so a later show() reuses it.
void SimHostWindow::close() {
    visible_ = false;
    keyWanted_ = false;
    if (desktop_ && number_ != 0)
        desktop_->removeFromOrder(number_);
    refreshKey();
}

bool SimHostWindow::isKey() {
    return desktop_ && visible_ && keyWanted_ && desktop_->frontmost_ == desktop_->thisPid() &&
           !desktop_->thisApp_->isHidden() && space_ == desktop_->currentDesktop();
}

// onBecomeKey is queued only on a change from not key to key. wasKey_ is updated on every call, so
// losing key resets it.
void SimHostWindow::refreshKey() {
    bool key = isKey();
    if (key && !wasKey_ && desktop_) {
        std::weak_ptr<bool> alive = alive_;
        desktop_->queue().async([this, alive] {
            if (!alive.expired())
                fire(events_.onBecomeKey);
        });
    }
    wasKey_ = key;
}

// --- View updates ---

void SimHostWindow::setTabs(const std::vector<TabPresentation>& tabs,
                            std::optional<int> selectedIndex) {
    ++setTabsCount_;
    tabs_ = tabs;
    selected_ = selectedIndex;
}

void SimHostWindow::setExitButtonVisible(bool visible, double width) {
    exitVisible_ = visible;
    exitWidth_ = width;
}

// --- The user's actions ---

void SimHostWindow::userMove(Point origin) {
    // A drag step does not lay out; a layout is scheduled only if constraining changed the size.
    Rect f = constrain({origin.x, origin.y, frame_.width, frame_.height});
    if (f != frame_)
        applyFrame(f, false);
}

// Unlike a drag, each resize step lays out at once, as live resize does.
void SimHostWindow::userResize(const Rect& frame) {
    Rect f = constrain(frame);
    if (f != frame_)
        applyFrame(f, true);
}

void SimHostWindow::endLiveResize() {
    liveResize_ = false;
    fire(events_.onEndLiveResize);
}

// A window that has never been shown has number 0 and no entry in the list to bring forward.
void SimHostWindow::userClick() {
    if (!desktop_)
        return;
    for (SimHostWindow* other : desktop_->hosts_)
        other->keyWanted_ = false;
    keyWanted_ = true;
    desktop_->activateApp(desktop_->thisApp());
    if (number_ != 0)
        desktop_->bringToFront(number_);
    refreshKey();
}

// onClose runs while the window is still visible and in the window list.
void SimHostWindow::userClose() {
    fire(events_.onClose);
    close();
}

// Goes through setFrame with display on, so the constraint still applies and layout happens at
// once.
void SimHostWindow::userZoom() {
    std::optional<Screen> s = screen();
    if (!s && desktop_)
        s = desktop_->mainScreen();
    Rect proposed = s ? s->visibleFrame : frame_;
    Rect target = events_.standardFrame ? events_.standardFrame(proposed) : proposed;
    setFrame(target, true);
}

void SimHostWindow::userToggleFullScreen() {
    fire(events_.onToggleFullScreen);
}

void SimHostWindow::userCancel() {
    fire(events_.onCancel);
}

void SimHostWindow::userSelectTab(int index) {
    fire(events_.onSelect, index);
}

void SimHostWindow::userReleaseTab(int index) {
    fire(events_.onRelease, index);
}

void SimHostWindow::userAdd() {
    fire(events_.onAdd);
}

void SimHostWindow::userExitFullScreen() {
    fire(events_.onExitFullScreen);
}

void SimHostWindow::userClickContent(Point point) {
    fire(events_.onPickWindow, point);
}

}  // namespace nestora
