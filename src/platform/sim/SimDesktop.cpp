// The simulated world: applications, windows, desktops, activation, the window list, the
// workspace's notifications and the small services. Accessibility is in SimAccessibility.cpp.
#include "platform/sim/SimDesktop.h"

#include <algorithm>
#include <cstdio>

#include "platform/sim/SimHostWindow.h"

namespace nestora {

namespace {

// Width and height of the intersection of the two rectangles; if either is zero or negative the
// rectangles only touch or are apart, so the area is 0. Example: {0,0,10,10} and {5,5,10,10} give
// w = 5 and h = 5, so 25.
double overlapArea(const Rect& a, const Rect& b) {
    double w = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    double h = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    return (w > 0 && h > 0) ? w * h : 0;
}

// An updater with no check date until checkForUpdates first runs, which stores whatever time the
// callback answers; it always reports automatic checking as on.
class SimUpdater final : public Updater {
  public:
    // onCheck counts the check and answers the current wall-clock time.
    explicit SimUpdater(std::function<double()> onCheck) : onCheck_(std::move(onCheck)) {}
    void checkForUpdates() override { last_ = onCheck_(); }
    bool automaticallyChecksForUpdates() override { return true; }
    std::optional<double> lastUpdateCheckDate() override { return last_; }

  private:
    std::function<double()> onCheck_;
    std::optional<double> last_;
};

}  // namespace

SimMenu SimMenu::windowMenu() {
    return {"Window", {"Minimize", "Zoom", "", "Bring All to Front", ""}, true};
}

// --- SimApp ---

bool SimApp::hide() {
    // The desktop's destructor clears desktop_, so after the desktop is gone hide, unhide and
    // activate all return false instead of reaching it.
    return desktop_ && desktop_->hideApp(*this);
}

bool SimApp::unhide() {
    return desktop_ && desktop_->unhideApp(*this);
}

bool SimApp::activate() {
    return desktop_ && desktop_->activateApp(*this);
}

// --- Construction ---

SimDesktop::SimDesktop(Pid thisPid)
    : defaults_(std::make_shared<MemoryDefaultsStore>()),
      bundle_(std::map<std::string, std::string>{{"CFBundleShortVersionString", "1.0"},
                                                 {"CFBundleVersion", "1"},
                                                 {"CFBundleName", "Nestora"}}) {
    // A single screen whose frame is 1440 by 900; the second rectangle is 25 points shorter.
    screens_ = {{{0, 0, 1440, 900}, {0, 0, 1440, 875}}};
    AppSetup self;
    self.pid = thisPid;
    self.name = "Nestora";
    self.bundleId = "app.nestora";
    // thisApp_ points at an app held by a shared_ptr in apps_, and the shown code never erases
    // from apps_, so the pointer stays valid for the desktop's lifetime.
    thisApp_ = &addApp(self);
    // Updater callbacks read the virtual clock through this pointer; the destructor sets it back
    // to null.
    updaterStats_->queue = &queue_;
    frontmost_ = thisPid;
}

// Detaches everything that may outlive the desktop: updater callbacks fall back to the epoch, and
// apps and host windows find a null desktop_ instead of a dangling one.
SimDesktop::~SimDesktop() {
    updaterStats_->queue = nullptr;
    for (auto& app : apps_)
        app->desktop_ = nullptr;
    for (SimHostWindow* host : hosts_)
        host->desktop_ = nullptr;
}

Platform SimDesktop::platform() {
    return Platform{queue_,    *this, *this, *this, *this, *this,
                    defaults_, *this, *this, *this, *this, bundle_};
}

// A pid of 0 asks for a fresh one, skipping any already in use. Example: nextPid_ is 100 and apps
// 100 and 101 exist, so the app gets 102 and nextPid_ becomes 103.
SimApp& SimDesktop::addApp(AppSetup setup) {
    if (setup.pid == 0) {
        while (findApp(nextPid_))
            ++nextPid_;
        setup.pid = nextPid_++;
    }
    // Read before setup is moved into the SimApp.
    bool hidden = setup.hidden;
    auto app = std::make_shared<SimApp>(*this, std::move(setup));
    app->hidden_ = hidden;
    apps_.push_back(app);
    return *app;
}

// A new window starts at the front of the stacking order, on the current desktop unless told
// otherwise. A desktop id not yet known is registered, and nextDesktop_ is kept above it so
// newDesktop never hands it out again. Example: desktop 5 with nextDesktop_ 3 adds 5 and raises
// nextDesktop_ to 6.
AXElement SimDesktop::addWindow(SimApp& app, WindowSetup setup) {
    SimWindow w;
    w.number = nextNumber();
    w.pid = app.pid();
    w.element = {AXElement::Kind::window, w.pid, w.number};
    w.title = setup.title;
    w.frame = setup.frame;
    w.windowedFrame = setup.frame;
    w.subrole = setup.subrole;
    w.minimized = setup.minimized;
    w.desktop = setup.desktop.value_or(currentDesktop_);
    if (!desktopExists(w.desktop))
        desktops_.push_back(w.desktop);
    nextDesktop_ = std::max(nextDesktop_, w.desktop + 1);
    w.minSize = setup.minSize;
    w.maxSize = setup.maxSize;
    w.positionSettable = setup.positionSettable;
    w.sizeSettable = setup.sizeSettable;
    w.fullScreenSettable = setup.fullScreenSettable;
    w.fullScreenExitDelay = setup.fullScreenExitDelay;
    w.fullScreenReadsFalseEarly = setup.fullScreenReadsFalseEarly;
    w.layer = setup.layer;
    // Kept because w is moved into the map on the next line.
    std::uint32_t number = w.number;
    windows_.emplace(number, std::move(w));
    order_.insert(order_.begin(), number);
    if (setup.fullScreen) {
        // Built already in full screen: the user stays where they are.
        DesktopId current = currentDesktop_;
        // enterFullScreen moves the user along when the window was on the current desktop; the
        // saved id undoes that.
        enterFullScreen(windows_.at(number));
        currentDesktop_ = current;
    }
    // Read from the map entry, since w has been moved from.
    return windows_.at(number).element;
}

SimApp* SimDesktop::findApp(Pid pid) {
    for (auto& app : apps_) {
        if (app->setup.pid == pid)
            return app.get();
    }
    return nullptr;
}

// The element's id is the window number; map::at throws std::out_of_range for a number never
// added.
SimWindow& SimDesktop::window(const AXElement& element) {
    return windows_.at(static_cast<std::uint32_t>(element.id));
}

// Closed windows stay in windows_, so they are still found here; callers check closed themselves.
SimWindow* SimDesktop::windowByNumber(std::uint32_t number) {
    auto it = windows_.find(number);
    return it == windows_.end() ? nullptr : &it->second;
}

// The caller owns the host window; the desktop keeps only a raw pointer for key refreshes,
// activation and the window list.
std::unique_ptr<SimHostWindow> SimDesktop::createHostWindow() {
    auto host = std::make_unique<SimHostWindow>(*this);
    hosts_.push_back(host.get());
    return host;
}

// --- Screens and desktops ---

void SimDesktop::setScreens(std::vector<Screen> screens) {
    screens_ = std::move(screens);
    // Subscribers learn of the change through queued tasks, not during this call.
    notify(WorkspaceEvent::Kind::screenParametersChanged, nullptr);
}

bool SimDesktop::desktopExists(DesktopId id) const {
    return std::find(desktops_.begin(), desktops_.end(), id) != desktops_.end();
}

// Ids only grow, so an id is never reused, even after removeDesktop.
DesktopId SimDesktop::newDesktop() {
    DesktopId id = nextDesktop_++;
    desktops_.push_back(id);
    return id;
}

DesktopId SimDesktop::addDesktop() {
    return newDesktop();
}

// An unknown id leaves the current desktop as it is, but host key state is still refreshed.
void SimDesktop::switchToDesktop(DesktopId id) {
    if (desktopExists(id))
        currentDesktop_ = id;
    refreshHostKeys();
}

void SimDesktop::removeDesktop(DesktopId id) {
    // Windows on that desktop and currentDesktop_ are left untouched; callers move them first.
    desktops_.erase(std::remove(desktops_.begin(), desktops_.end(), id), desktops_.end());
}

// Screen frames have their origin at the bottom and are flipped against the primary screen's top
// into the top-down coordinates windows use. The screen overlapping axFrame most wins; ties keep
// the earlier screen, and no overlap at all gives the primary. Example: primary {0,0,1440,900} and
// a second {1440,0,1280,800} flip to y = 900 − 800 = 100, so a window at {1500,200,400,300} gets
// {1440,100,1280,800}.
Rect SimDesktop::screenFrameInAX(const Rect& axFrame) const {
    if (screens_.empty())
        return axFrame;
    double primaryTop = screens_.front().frame.maxY();
    const Screen* best = &screens_.front();
    double bestArea = 0;
    for (const Screen& s : screens_) {
        Rect ax{s.frame.x, primaryTop - s.frame.maxY(), s.frame.width, s.frame.height};
        double area = overlapArea(ax, axFrame);
        if (area > bestArea) {
            bestArea = area;
            best = &s;
        }
    }
    return {best->frame.x, primaryTop - best->frame.maxY(), best->frame.width, best->frame.height};
}

std::vector<Screen> SimDesktop::screens() {
    count("screens", "", nullptr);
    return screens_;
}

std::optional<Screen> SimDesktop::mainScreen() {
    count("mainScreen", "", nullptr);
    if (screens_.empty())
        return std::nullopt;
    // The screen under the first key host window wins when screenFor finds one; otherwise the
    // primary screen.
    for (SimHostWindow* host : hosts_) {
        if (host->isKey()) {
            if (auto s = host->screenFor(host->frame_))
                return s;
        }
    }
    return screens_.front();
}

// --- Windows ---

bool SimDesktop::isOnScreen(const SimWindow& w) const {
    // A window is showing only when it is open, not minimized and on the current desktop, and its
    // owner exists and is neither hidden nor terminated; an unknown owner counts as not showing.
    if (w.closed || w.minimized || w.desktop != currentDesktop_)
        return false;
    for (const auto& app : apps_) {
        if (app->setup.pid == w.pid)
            return !app->hidden_ && !app->terminated_;
    }
    return false;
}

// Front to back. Minimized windows and those on other desktops are included; closed ones are not.
std::vector<SimWindow*> SimDesktop::windowsOf(Pid pid) {
    std::vector<SimWindow*> out;
    for (std::uint32_t n : order_) {
        SimWindow* w = windowByNumber(n);
        if (w && w->pid == pid && !w->closed)
            out.push_back(w);
    }
    return out;
}

void SimDesktop::removeFromOrder(std::uint32_t number) {
    order_.erase(std::remove(order_.begin(), order_.end(), number), order_.end());
}

// Also works for a number not yet in the order, such as a host window's, which is then simply
// inserted at the front.
void SimDesktop::bringToFront(std::uint32_t number) {
    removeFromOrder(number);
    order_.insert(order_.begin(), number);
}

void SimDesktop::orderFront(const AXElement& w) {
    bringToFront(window(w).number);
}

void SimDesktop::closeWindow(const AXElement& w, double afterSeconds) {
    std::uint32_t number = window(w).number;
    // A non-positive delay closes at once. Otherwise the close goes through atWorldTime and
    // captures only the number, so the window is looked up again when it runs.
    if (afterSeconds <= 0) {
        closeNow(number);
        return;
    }
    queue_.atWorldTime(afterSeconds, [this, number] { closeNow(number); });
}

// Closing twice does nothing. The window stays in windows_, flagged closed. A full-screen window's
// own desktop is dropped, and a user on it is sent back to the desktop the window came from.
void SimDesktop::closeNow(std::uint32_t number) {
    SimWindow* w = windowByNumber(number);
    if (!w || w->closed)
        return;
    w->closed = true;
    removeFromOrder(number);
    if (w->fullScreen) {
        if (currentDesktop_ == w->desktop)
            currentDesktop_ = w->desktopBeforeFullScreen;
        removeDesktop(w->desktop);
    }
}

void SimDesktop::quitApp(SimApp& app, double afterSeconds) {
    Pid pid = app.pid();
    if (afterSeconds <= 0) {
        quitNow(pid);
        return;
    }
    queue_.atWorldTime(afterSeconds, [this, pid] { quitNow(pid); });
}

// Unknown pids, apps already terminated and this app itself are ignored. terminated_ is set before
// the frontmost hand-off so none of the quitting app's windows can count as showing.
void SimDesktop::quitNow(Pid pid) {
    SimApp* app = findApp(pid);
    if (!app || app->terminated_ || app == thisApp_)
        return;
    for (auto& [number, w] : windows_) {
        if (w.pid == pid)
            closeNow(number);
    }
    app->terminated_ = true;
    if (frontmost_ == pid)
        frontmostLeaves(pid);
    notify(WorkspaceEvent::Kind::applicationTerminated, app->ref());
}

// The windowed frame and desktop are saved for completeFullScreenExit. The window gets a fresh
// desktop and the frame of the screen it overlaps most, and it is un-minimized.
void SimDesktop::enterFullScreen(SimWindow& w) {
    w.windowedFrame = w.frame;
    w.desktopBeforeFullScreen = w.desktop;
    w.desktop = newDesktop();
    w.frame = screenFrameInAX(w.frame);
    w.fullScreen = true;
    w.exitingFullScreen = false;
    w.minimized = false;
    // The platform moves the user along to the new desktop when the window was showing.
    if (w.desktopBeforeFullScreen == currentDesktop_)
        currentDesktop_ = w.desktop;
    bringToFront(w.number);
    refreshHostKeys();
}

void SimDesktop::requestFullScreenExit(SimWindow& w) {
    // Repeated requests are ignored while an exit is pending. With no exit delay the window stays
    // flagged as exiting and never leaves, so later requests are also ignored.
    if (!w.fullScreen || w.exitingFullScreen)
        return;
    w.exitingFullScreen = true;
    if (!w.fullScreenExitDelay)
        return;  // it never leaves
    std::uint32_t number = w.number;
    if (*w.fullScreenExitDelay <= 0) {
        completeFullScreenExit(number);
        return;
    }
    queue_.atWorldTime(*w.fullScreenExitDelay, [this, number] { completeFullScreenExit(number); });
}

void SimDesktop::completeFullScreenExit(std::uint32_t number) {
    SimWindow* w = windowByNumber(number);
    // Checked again because the window may have closed or changed between the request and this
    // queued completion.
    if (!w || w->closed || !w->fullScreen || !w->exitingFullScreen)
        return;
    DesktopId own = w->desktop;
    w->fullScreen = false;
    w->exitingFullScreen = false;
    w->frame = w->windowedFrame;
    // If the earlier desktop has been removed in the meantime, the window falls back to desktop 1.
    w->desktop = desktopExists(w->desktopBeforeFullScreen) ? w->desktopBeforeFullScreen : 1;
    if (currentDesktop_ == own)
        currentDesktop_ = w->desktop;
    removeDesktop(own);
    refreshHostKeys();
}

// --- Applications and activation ---

bool SimDesktop::activateApp(SimApp& app) {
    count("activate", "", nullptr);
    // Fails for a terminated app or one whose activation is not granted. Otherwise the app is
    // un-hidden first, which also makes its windows count as showing.
    if (app.terminated_ || !app.setup.activationGranted)
        return false;
    app.hidden_ = false;
    Pid pid = app.pid();
    // For this app, the last visible host window that wants key status decides the desktop. Hosts
    // on that desktop come forward walking backwards, so the first in hosts_ ends in front, and
    // the key host is then raised above all. Example: hosts A and B with B key gives B then A, and
    // finally the order B, A.
    if (&app == thisApp_) {
        SimHostWindow* key = nullptr;
        for (SimHostWindow* h : hosts_) {
            if (h->visible_ && h->keyWanted_)
                key = h;
        }
        if (key)
            currentDesktop_ = key->space_;
        for (auto it = hosts_.rbegin(); it != hosts_.rend(); ++it) {
            if ((*it)->visible_ && (*it)->space_ == currentDesktop_)
                bringToFront((*it)->number_);
        }
        if (key && key->space_ == currentDesktop_)
            bringToFront(key->number_);
    } else {
        // If none of its windows is showing on the current desktop and switching is enabled, the
        // user moves to the desktop of its front-most non-minimized window.
        std::vector<SimWindow*> mine = windowsOf(pid);
        bool showing = std::any_of(mine.begin(), mine.end(), [&](SimWindow* w) {
            return w->desktop == currentDesktop_ && !w->minimized;
        });
        if (!showing && switchOnActivation_) {
            for (SimWindow* w : mine) {
                if (!w->minimized) {
                    currentDesktop_ = w->desktop;
                    break;
                }
            }
        }
        // All of its showing windows come forward together, keeping their own order.
        for (auto it = mine.rbegin(); it != mine.rend(); ++it) {
            if ((*it)->desktop == currentDesktop_ && !(*it)->minimized)
                bringToFront((*it)->number);
        }
    }
    // Called even when the app is already frontmost, so host key state is always refreshed.
    setFrontmost(pid);
    return true;
}

// Returns true when already hidden, without doing anything more. Hiding the frontmost app hands
// frontmost status to another app, and no hide notification is sent.
bool SimDesktop::hideApp(SimApp& app) {
    count("hide", "", nullptr);
    if (app.terminated_)
        return false;
    if (!app.hidden_) {
        app.hidden_ = true;
        if (frontmost_ == app.pid())
            frontmostLeaves(app.pid());
        refreshHostKeys();
    }
    return true;
}

// Only clears the hidden flag; frontmost status and stacking order are unchanged.
bool SimDesktop::unhideApp(SimApp& app) {
    count("unhide", "", nullptr);
    if (app.terminated_)
        return false;
    app.hidden_ = false;
    refreshHostKeys();
    return true;
}

// Notifications go out only when frontmost actually changes, with a null app reference for an
// unknown pid such as 0. This app becoming frontmost also sends thisApplicationBecameActive.
void SimDesktop::setFrontmost(Pid pid) {
    if (frontmost_ != pid) {
        frontmost_ = pid;
        SimApp* app = findApp(pid);
        AppRef ref = app ? app->ref() : nullptr;
        notify(WorkspaceEvent::Kind::applicationActivated, ref);
        if (pid == thisPid())
            notify(WorkspaceEvent::Kind::thisApplicationBecameActive, ref);
    }
    refreshHostKeys();
}

void SimDesktop::frontmostLeaves(Pid pid) {
    // The owner of the front-most showing window takes over, as the platform does.
    for (std::uint32_t n : order_) {
        if (SimWindow* w = windowByNumber(n)) {
            if (w->pid != pid && isOnScreen(*w)) {
                setFrontmost(w->pid);
                return;
            }
        }
    }
    // With no other showing window, this app takes over; if this app is the one leaving, frontmost
    // becomes 0, meaning none.
    setFrontmost(pid == thisPid() ? 0 : thisPid());
}

void SimDesktop::refreshHostKeys() {
    for (SimHostWindow* h : hosts_)
        h->refreshKey();
}

void SimDesktop::notify(WorkspaceEvent::Kind kind, AppRef app) {
    // Each matching handler gets its own queued task. The weak pointer makes a task do nothing
    // once the subscriber table is gone, and the app reference is the one taken at notify time.
    std::weak_ptr<Subscribers> weak = subscribers_;
    for (const auto& [id, entry] : subscribers_->handlers) {
        if (entry.first != kind)
            continue;
        // Looked up again at delivery: a subscription dropped in between receives nothing.
        queue_.async([weak, id = id, event = WorkspaceEvent{kind, app}] {
            auto subs = weak.lock();
            if (!subs)
                return;
            auto it = subs->handlers.find(id);
            if (it != subs->handlers.end())
                it->second.second(event);
        });
    }
}

// --- Workspace ---

std::vector<AppRef> SimDesktop::runningApplications() {
    // Hidden apps and this app are included; only terminated ones are left out.
    count("runningApplications", "", nullptr);
    std::vector<AppRef> out;
    for (auto& app : apps_) {
        if (!app->terminated_)
            out.push_back(app);
    }
    return out;
}

AppRef SimDesktop::application(Pid pid) {
    count("application", "", nullptr);
    SimApp* app = findApp(pid);
    // Null for an unknown pid or an app that has terminated.
    if (!app || app->terminated_)
        return nullptr;
    return app->ref();
}

AppRef SimDesktop::frontmostApplication() {
    count("frontmostApplication", "", nullptr);
    // Null when frontmost_ is 0 or its app has terminated.
    SimApp* app = findApp(frontmost_);
    return app && !app->terminated_ ? app->ref() : nullptr;
}

bool SimDesktop::openURL(const std::string& url) {
    count("openURL", "", nullptr);
    // Every URL is recorded and the call always succeeds.
    urls_.push_back(url);
    return true;
}

Subscription SimDesktop::subscribe(WorkspaceEvent::Kind kind,
                                   std::function<void(const WorkspaceEvent&)> handler) {
    // Ids only grow, so a removed subscription's id is never given to a new handler. Dropping the
    // Subscription erases the handler, and does nothing if the table is gone.
    std::uint64_t id = subscribers_->next++;
    subscribers_->handlers.emplace(id, std::make_pair(kind, std::move(handler)));
    std::weak_ptr<Subscribers> weak = subscribers_;
    return Subscription([weak, id] {
        if (auto subs = weak.lock())
            subs->handlers.erase(id);
    });
}

// --- Window server ---

std::optional<std::vector<WindowInfo>> SimDesktop::windowList(std::uint32_t options) {
    count("windowList", "", nullptr);
    // Empty when the window list is made unavailable. Entries follow the stacking order front to
    // back; closed windows are not in order_, and minimized ones appear with onScreen false.
    if (!windowListAvailable_)
        return std::nullopt;
    bool onScreenOnly = (options & windowlist::onScreenOnly) != 0;
    double primaryTop = screens_.empty() ? 0 : screens_.front().frame.maxY();
    std::vector<WindowInfo> out;
    for (std::uint32_t n : order_) {
        WindowInfo info;
        info.number = n;
        if (SimWindow* w = windowByNumber(n)) {
            SimApp* app = findApp(w->pid);
            info.layer = w->layer;
            info.ownerPid = w->pid;
            info.bounds = w->frame;
            info.onScreen = isOnScreen(*w);
            // Other processes' window names need screen-recording access.
            if (captureGranted_)
                info.name = w->title;
            if (app)
                info.ownerName = app->setup.name;
        } else {
            auto host = std::find_if(hosts_.begin(), hosts_.end(),
                                     [n](SimHostWindow* h) { return h->number_ == n; });
            if (host == hosts_.end())
                continue;
            const Rect& f = (*host)->frame_;
            info.layer = 0;
            info.ownerPid = thisPid();
            // Host frames use bottom-up screen coordinates and are flipped against the primary
            // screen's top like everything else in the list.
            info.bounds = Rect{f.x, primaryTop - f.maxY(), f.width, f.height};
            info.onScreen =
                (*host)->visible_ && (*host)->space_ == currentDesktop_ && !thisApp_->hidden_;
            info.name = hostwindow::title;
            info.ownerName = thisApp_->setup.name;
        }
        if (onScreenOnly && !info.onScreen)
            continue;
        out.push_back(std::move(info));
    }
    // One desktop element per screen, placed after all windows and numbered from 1. Example:
    // screen {0,0,1440,900} with primaryTop 900 gives bounds {0,0,1440,900}.
    if (!(options & windowlist::excludeDesktopElements)) {
        std::int64_t number = 1;
        for (const Screen& s : screens_) {
            WindowInfo desk;
            desk.number = number++;
            desk.layer = desktopLayer;
            desk.ownerPid = dockPid;
            desk.bounds =
                Rect{s.frame.x, primaryTop - s.frame.maxY(), s.frame.width, s.frame.height};
            desk.onScreen = true;
            desk.ownerName = "Dock";
            out.push_back(std::move(desk));
        }
    }
    return out;
}

// --- Services ---

int SimDesktop::runModal(const AlertContent& alert) {
    // Every alert is recorded; without a responder the answer is the first button.
    count("runModal", "", nullptr);
    alerts_.push_back(alert);
    return alertResponder_ ? alertResponder_(alert) : alertFirstButtonReturn;
}

void SimDesktop::write(std::string_view message) {
    // Every line is kept; echoing to stderr adds the newline that the message itself lacks.
    logLines_.emplace_back(message);
    if (echoLog_) {
        std::fwrite(message.data(), 1, message.size(), stderr);
        std::fputc('\n', stderr);
    }
}

bool SimDesktop::screenCapturePreflight() {
    count("screenCapturePreflight", "", nullptr);
    return captureGranted_;
}

bool SimDesktop::screenCaptureRequest() {
    // The platform only shows its prompt; access takes effect after a relaunch.
    count("screenCaptureRequest", "", nullptr);
    // Reports the current grant and never changes it.
    return captureGranted_;
}

std::optional<std::vector<ShareableWindow>> SimDesktop::shareableWindows() {
    count("shareableWindows", "", nullptr);
    // Walks windows_ rather than the stacking order. Windows that are minimized, on other desktops
    // or owned by hidden apps are included; closed windows and host windows are not.
    if (!captureGranted_)
        return std::nullopt;
    std::vector<ShareableWindow> out;
    for (const auto& [number, w] : windows_) {
        if (!w.closed)
            out.push_back({number, w.frame, w.pid});
    }
    return out;
}

std::optional<Image> SimDesktop::capture(std::uint32_t windowNumber, int pixelWidth,
                                         int pixelHeight) {
    count("capture", "", nullptr);
    // Fails without capture access, for a non-positive size, for numbers marked to fail, and for
    // unknown or closed windows.
    if (!captureGranted_ || pixelWidth <= 0 || pixelHeight <= 0)
        return std::nullopt;
    if (captureFailures_.count(windowNumber))
        return std::nullopt;
    SimWindow* w = windowByNumber(windowNumber);
    if (!w || w->closed)
        return std::nullopt;
    Image image;
    image.width = pixelWidth;
    image.height = pixelHeight;
    // A colour of its own per window, so a test can tell which window an image shows.
    std::uint32_t colour = 0xFF000000u | ((windowNumber * 2654435761u) & 0x00FFFFFFu);
    // Both sizes are widened before multiplying, so the pixel count does not overflow int.
    image.argb.assign(static_cast<std::size_t>(pixelWidth) * static_cast<std::size_t>(pixelHeight),
                      colour);
    return image;
}

bool SimDesktop::post(MouseEventKind kind, Point point) {
    count("post", "", nullptr);
    // Every mouse event is recorded and posting always succeeds.
    events_.emplace_back(kind, point);
    return true;
}

std::unique_ptr<Updater> SimDesktop::create(bool /*startingUpdater*/) {
    count("createUpdater", "", nullptr);
    ++updaterStats_->created;
    // The callback holds only a weak pointer. An updater that outlives the desktop answers the
    // epoch, and so does one left after the destructor has cleared the queue; checks are counted
    // only while the stats live.
    std::weak_ptr<UpdaterStats> stats = updaterStats_;
    double epoch = VirtualMainQueue::wallEpoch;
    return std::make_unique<SimUpdater>([stats, epoch] {
        auto s = stats.lock();
        if (!s)
            return epoch;
        ++s->checks;
        return s->queue ? s->queue->now() : epoch;
    });
}

// --- Call counting ---

void SimDesktop::count(std::string_view op, std::string_view name, const AXElement* element) {
    // The key is op alone, or op:name when a name is given; for example "read" with "title" gives
    // "read:title". With an element, the element's kind, pid and id are counted too, under that
    // same key.
    std::string key(op);
    if (!name.empty()) {
        key += ':';
        key += name;
    }
    ++calls_[key];
    if (element) {
        ++callsOn_[{static_cast<int>(element->kind), element->pid, element->id, key}];
    }
}

int SimDesktop::calls(std::string_view key) const {
    auto it = calls_.find(key);
    // A key never counted gives 0.
    return it == calls_.end() ? 0 : it->second;
}

int SimDesktop::callsOn(const AXElement& element, std::string_view key) const {
    // Built the same way count builds it, so the lookup matches only the same kind, pid, id and
    // key.
    auto it =
        callsOn_.find({static_cast<int>(element.kind), element.pid, element.id, std::string(key)});
    return it == callsOn_.end() ? 0 : it->second;
}

void SimDesktop::resetCalls() {
    // axWrites_ is emptied along with both call counts.
    calls_.clear();
    callsOn_.clear();
    axWrites_.clear();
}

}  // namespace nestora
