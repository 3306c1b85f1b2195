// The zezazizer controller on the real X11 backend, its own window being the real Qt window on the
// same Xvfb display under openbox. Adoption, growth, hiding, order, following, release and the
// full-screen paths are checked against what the window manager actually did. Qt's events and the
// backend's are pumped together, as the program's event loop does; every wait is a condition
// under a deadline.
#include <signal.h>
#include <QMargins>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "ControllerHarness.h"
#include "X11Fixture.h"
#include "windowcontrol/Geometry.h"
#include "zezazizer/ZezazizerWindowController.h"

namespace nestora {

// Readable rectangles in failure messages.
void PrintTo(const Rect& r, std::ostream* os) {
    *os << describe(r);
}
void PrintTo(const Size& s, std::ostream* os) {
    *os << describe(s);
}

namespace x11test {
namespace {

constexpr std::uint32_t iconicState = 3;
constexpr std::uint32_t normalState = 1;
const Rect screenFrame{0, 0, 1280, 800};

// The program's wiring from the harness; an unexpected X error or the lost connection fails the
// test.
class ControllerX11Test : public ::testing::Test, public ControllerHarness {
  protected:
    ControllerX11Test()
        : ControllerHarness({.report = [](const std::string& message) { ADD_FAILURE() << message; },
                             .seconds = 5.0}) {}

    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        ASSERT_TRUE(display && *display) << "no X server";
        std::string error;
        ASSERT_TRUE(connect(display, alerts, &error)) << error;
        raw = std::make_unique<RawX>(display);
        ASSERT_TRUE(raw->ok());
        ASSERT_TRUE(showController()) << "the zezazizer window was not managed and active in time";
    }

    void TearDown() override {
        controller.reset();
        host = nullptr;
        for (auto& c : clients)
            c->process.stop();
        if (desktop) {
            // The next test starts from a desktop without them.
            waitFor([&] {
                for (auto& c : clients) {
                    for (std::uint32_t w : c->windows) {
                        if (desktop->frameOfWindow(w))
                            return false;
                    }
                }
                return true;
            });
        }
        clients.clear();
        close();
    }

    // Starts the test client and waits until the window manager maps each of its windows.
    Client& spawn(std::vector<std::string> options) {
        clients.push_back(std::make_unique<Client>());
        Client& c = *clients.back();
        if (!launchClient(c, std::move(options)))
            return c;
        EXPECT_TRUE(waitFor([&] {
            return std::all_of(c.windows.begin(), c.windows.end(), [&](std::uint32_t w) {
                return desktop->frameOfWindow(w) && raw->wmState(w) == normalState;
            });
        })) << "test client windows were not managed in time";
        return c;
    }

    AppRef app(const Client& c) { return desktop->workspace().application(c.pid()); }

    // Adopts window i of c the way a pick does, and waits until it is the selected tab.
    ::testing::AssertionResult adopt(const Client& c, std::size_t i = 0) {
        AppRef a = app(c);
        if (!a)
            return ::testing::AssertionFailure() << "no application for pid " << c.pid();
        controller->adoptWindow(a, c.element(i));
        bool selected = waitFor([&] {
            auto tab = controller->selectedTab();
            return tab && tab->axWindow == c.element(i);
        });
        if (!selected)
            return ::testing::AssertionFailure() << "window was not adopted";
        return ::testing::AssertionSuccess();
    }

    std::optional<Rect> frame(std::uint32_t window) { return desktop->frameOfWindow(window); }

    bool covers(std::uint32_t window) {
        auto area = controller->contentRectInAXSpace();
        auto f = frame(window);
        return area && f && ourFrameAgrees() && framesClose(*f, *area, 2.0);
    }

    // Visible windows, front to back, from the window server list. With normalLayerOnly the
    // windows of higher layers (docks, keep-above) are left out: they stay in front of anything
    // the program stacks. The list gives our own window layer 0 whatever the window manager
    // made of it, so a zezazizer lifted into a higher layer still shows in front.
    std::vector<std::uint32_t> frontToBack(bool normalLayerOnly = false) {
        std::vector<std::uint32_t> out;
        if (auto list = desktop->windowServer().windowList(windowlist::onScreenOnly)) {
            for (const WindowInfo& w : *list) {
                if (normalLayerOnly && w.layer.value_or(0) != 0)
                    continue;
                if (w.number)
                    out.push_back(static_cast<std::uint32_t>(*w.number));
            }
        }
        return out;
    }

    // Among the normal windows, the selected window is in front and the zezazizer right behind
    // it, or behind the other windows of the selected application, which stay stacked behind
    // the selection.
    bool directlyBelow(std::uint32_t selected,
                       const std::vector<std::uint32_t>& mayBeBetween = {}) {
        auto order = frontToBack(true);
        if (order.empty() || order[0] != selected)
            return false;
        for (std::size_t i = 1; i < order.size(); ++i) {
            if (order[i] == ours())
                return true;
            if (std::find(mayBeBetween.begin(), mayBeBetween.end(), order[i]) == mayBeBetween.end())
                return false;
        }
        return false;
    }

    // Visible windows front to back with their layers, and the controller's trace.
    std::string describeOrder() {
        std::string s = "ours=" + std::to_string(ours()) + " visible:";
        if (auto list = desktop->windowServer().windowList(windowlist::onScreenOnly)) {
            for (const WindowInfo& w : *list) {
                s += " " + std::to_string(w.number.value_or(0)) + "/layer" +
                     std::to_string(w.layer.value_or(-1));
            }
        }
        for (const std::string& line : systemLog.lines)
            s += "\n  " + line;
        return s;
    }

    std::unique_ptr<RawX> raw;
    RecordingAlerts alerts;
    std::vector<std::unique_ptr<Client>> clients;
};

TEST_F(ControllerX11Test, AdoptedWindowCoversTheContentAreaAndReleaseRestoresItExactly) {
    Client& c = spawn({"--geometry", "320x240+40+60", "--title", "Plain"});
    ASSERT_EQ(c.windows.size(), 1u);
    const std::uint32_t w = c.windows[0];
    const auto original = raw->outerFrame(w);
    ASSERT_TRUE(original);

    ASSERT_TRUE(adopt(c));
    EXPECT_EQ(controller->tabs.size(), 1u);
    EXPECT_EQ(controller->tabs[0]->originalFrame, original);
    EXPECT_EQ(controller->tabs[0]->title, "Plain");
    EXPECT_TRUE(waitFor([&] { return covers(w); })) << "window " << describe(frame(w)) << " area "
                                                    << describe(controller->contentRectInAXSpace());
    EXPECT_EQ(raw->outerFrame(w), frame(w));  // the backend's frame is the server's
    EXPECT_TRUE(waitFor([&] { return directlyBelow(w); })) << describeOrder();

    controller->releaseTab(0);
    EXPECT_TRUE(controller->tabs.empty());
    EXPECT_FALSE(controller->selectedIndex);
    EXPECT_TRUE(waitFor([&] { return raw->outerFrame(w) == original; }))
        << describe(raw->outerFrame(w)) << " instead of " << describe(original);
    // The released window ends in front, above the zezazizer.
    EXPECT_TRUE(waitFor([&] {
        auto order = frontToBack();
        auto at = [&](std::uint32_t id) { return std::find(order.begin(), order.end(), id); };
        return !order.empty() && order[0] == w && at(ours()) != order.end();
    })) << describeOrder();
    EXPECT_TRUE(alerts.messages.empty());
}

TEST_F(ControllerX11Test, WindowsFollowTheZezazizerWhenItMovesAndResizes) {
    // Two windows of one application: both stay visible, both follow.
    Client& c = spawn({"--count", "2", "--geometry", "300x200+30+30"});
    ASSERT_EQ(c.windows.size(), 2u);
    ASSERT_TRUE(adopt(c, 0));
    ASSERT_TRUE(adopt(c, 1));
    auto bothCover = [&] { return covers(c.windows[0]) && covers(c.windows[1]); };
    ASSERT_TRUE(waitFor(bothCover));

    // Moved by the window manager, as a drag of the title bar would.
    const Rect before = *frame(ours());
    const AXElement zezazizer{AXElement::Kind::window, static_cast<Pid>(getpid()), ours()};
    ASSERT_TRUE(controller->ax().setPosition(zezazizer, {before.x - 70, before.y + 45}));
    EXPECT_TRUE(waitFor([&] {
        auto now = frame(ours());
        return now && now->x == before.x - 70 && now->y == before.y + 45 && bothCover();
    })) << "ours "
        << describe(frame(ours())) << " window " << describe(frame(c.windows[1])) << " area "
        << describe(controller->contentRectInAXSpace());
    EXPECT_TRUE(waitFor([&] { return directlyBelow(c.windows[1], {c.windows[0]}); }))
        << describeOrder();

    // Resized from the program, as zoom or growth would.
    Rect grown = host->frame();
    grown.width += 120;
    grown.height += 60;
    grown.y -= 60;
    host->setFrame(grown, true);
    EXPECT_TRUE(waitFor([&] {
        auto now = frame(ours());
        return now && now->width == before.width + 120 && now->height == before.height + 60 &&
               bothCover();
    })) << "ours "
        << describe(frame(ours())) << " window " << describe(frame(c.windows[0])) << " area "
        << describe(controller->contentRectInAXSpace());
}

TEST_F(ControllerX11Test, WindowThatWillNotShrinkGrowsTheZezazizerOrIsCentred) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        bool fits;  // the screen has room to grow the content area to the minimum
    };
    const Case cases[] = {
        {"grows", {"--min", "1000x600", "--geometry", "1000x600+20+20"}, true},
        {"no room", {"--min", "1270x400", "--geometry", "1270x400+0+20"}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Client& c = spawn(k.options);
        ASSERT_EQ(c.windows.size(), 1u);
        const std::uint32_t w = c.windows[0];
        const Rect minimum = *frame(w);  // created at its minimum size
        const Rect zezazizerBefore = *frame(ours());
        ASSERT_TRUE(adopt(c));
        // Learned from what the window accepted: its minimum width, and its minimum height too
        // where the content area was lower than that.
        const auto learned = controller->tabs.back()->minimumSize;
        ASSERT_TRUE(learned);
        EXPECT_EQ(learned->width, minimum.width);
        if (k.fits) {
            EXPECT_EQ(learned->height, minimum.height);
        }

        if (k.fits) {
            EXPECT_TRUE(waitFor([&] { return covers(w); }))
                << "window " << describe(frame(w)) << " area "
                << describe(controller->contentRectInAXSpace());
            EXPECT_GT(frame(ours())->width, zezazizerBefore.width);
            EXPECT_GT(frame(ours())->height, zezazizerBefore.height);
            EXPECT_EQ(frame(w)->size(), minimum.size());
        } else {
            // The zezazizer takes the screen's whole width and the window, still at its minimum
            // width, is centred on the content area and overlaps its sides.
            EXPECT_TRUE(waitFor([&] {
                auto area = controller->contentRectInAXSpace();
                auto f = frame(w);
                auto z = frame(ours());
                return area && f && z && ourFrameAgrees() && z->width == screenFrame.width &&
                       f->width == minimum.width && std::abs(f->midX() - area->midX()) <= 1 &&
                       std::abs(f->y - area->y) <= 2 && std::abs(f->height - area->height) <= 2;
            })) << "window "
                << describe(frame(w)) << " area " << describe(controller->contentRectInAXSpace())
                << " ours " << describe(frame(ours()));
            EXPECT_GT(minimum.width, controller->contentRectInAXSpace()->width);
        }
        controller->releaseTab(0);
        EXPECT_TRUE(waitFor([&] { return raw->outerFrame(w) == minimum; }));
    }
}

TEST_F(ControllerX11Test, OtherApplicationsAreHiddenUnlessTheyHaveAnUnadoptedWindow) {
    Client& a = spawn({"--title", "A", "--geometry", "300x200+20+20"});
    Client& b = spawn({"--title", "B", "--geometry", "300x200+60+60"});
    ASSERT_EQ(a.windows.size(), 1u);
    ASSERT_EQ(b.windows.size(), 1u);
    const std::uint32_t wa = a.windows[0], wb = b.windows[0];

    ASSERT_TRUE(adopt(a));
    ASSERT_TRUE(adopt(b));
    // A has nothing outside the zezazizer: it is hidden while B is selected.
    EXPECT_TRUE(waitFor([&] { return raw->wmState(wa) == iconicState; }));
    EXPECT_TRUE(app(a)->isHidden());
    EXPECT_EQ(controller->hiddenByZezaziz, std::set<Pid>{a.pid()});
    EXPECT_EQ(raw->wmState(wb), normalState);
    EXPECT_TRUE(waitFor([&] { return covers(wb) && directlyBelow(wb); })) << describeOrder();

    controller->selectTab(0);
    EXPECT_TRUE(waitFor(
        [&] { return raw->wmState(wa) == normalState && raw->wmState(wb) == iconicState; }));
    EXPECT_EQ(controller->hiddenByZezaziz, std::set<Pid>{b.pid()});
    EXPECT_TRUE(waitFor([&] { return covers(wa) && directlyBelow(wa); })) << describeOrder();

    // Clicking the zezazizer makes it key; the selected window comes back on top of it.
    ASSERT_TRUE(waitFor([&] { return !host->isKey(); }));
    raw->activate(ours());
    EXPECT_TRUE(waitFor([&] { return host->isKey() && directlyBelow(wa); })) << describeOrder();

    // An application with a window that is not a tab is never hidden.
    Client& c = spawn({"--title", "C", "--count", "2", "--geometry", "300x200+100+100"});
    ASSERT_EQ(c.windows.size(), 2u);
    ASSERT_TRUE(adopt(c, 0));
    ASSERT_TRUE(adopt(a));  // selects A's tab again
    EXPECT_TRUE(waitFor([&] { return covers(wa) && directlyBelow(wa); })) << describeOrder();
    EXPECT_EQ(raw->wmState(c.windows[0]), normalState);
    EXPECT_EQ(raw->wmState(c.windows[1]), normalState);
    EXPECT_FALSE(app(c)->isHidden());
    EXPECT_EQ(controller->hiddenByZezaziz, std::set<Pid>{b.pid()});
    EXPECT_EQ(controller->tabs.size(), 3u);
}

TEST_F(ControllerX11Test, RestoreAllHandsEveryWindowBackAndUnhides) {
    Client& a = spawn({"--count", "2", "--geometry", "260x180+20+30"});
    Client& b = spawn({"--geometry", "340x220+400+300"});
    ASSERT_EQ(a.windows.size(), 2u);
    ASSERT_EQ(b.windows.size(), 1u);
    const std::vector<std::uint32_t> all{a.windows[0], a.windows[1], b.windows[0]};
    std::vector<Rect> originals;
    for (std::uint32_t w : all)
        originals.push_back(*raw->outerFrame(w));

    ASSERT_TRUE(adopt(a, 0));
    ASSERT_TRUE(adopt(a, 1));
    ASSERT_TRUE(adopt(b));
    ASSERT_TRUE(waitFor([&] {
        return raw->wmState(a.windows[0]) == iconicState &&
               raw->wmState(a.windows[1]) == iconicState && covers(b.windows[0]);
    }));

    controller->restoreAll();
    EXPECT_TRUE(controller->hiddenByZezaziz.empty());
    // The process ends here: no snap tick may pin the windows again.
    controller.reset();
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(waitFor([&] {
            return raw->outerFrame(all[i]) == originals[i] && raw->wmState(all[i]) == normalState;
        })) << describe(raw->outerFrame(all[i]))
            << " instead of " << describe(originals[i]);
    }
    EXPECT_FALSE(app(a)->isHidden());
}

TEST_F(ControllerX11Test, FullScreenWindowIsAdoptedAtItsWindowedFrameAndGoesBackOnRelease) {
    Client& c = spawn({"--geometry", "400x300+100+120"});
    ASSERT_EQ(c.windows.size(), 1u);
    const std::uint32_t w = c.windows[0];
    const Rect windowed = *frame(w);
    AX& ax = controller->ax();
    ASSERT_TRUE(ax.setFullScreen(c.element(), true));
    ASSERT_TRUE(waitFor([&] { return ax.isFullScreen(c.element()) && frame(w) == screenFrame; }));

    ASSERT_TRUE(adopt(c));
    const ManagedWindow& tab = *controller->tabs.at(0);
    EXPECT_TRUE(tab.wasFullScreen);
    EXPECT_EQ(tab.originalFrame, windowed);
    EXPECT_FALSE(ax.isFullScreen(c.element()));
    EXPECT_TRUE(waitFor([&] { return covers(w); }));
    EXPECT_TRUE(alerts.messages.empty());

    controller->releaseTab(0);
    EXPECT_TRUE(waitFor([&] {
        return ax.isFullScreen(c.element()) && raw->outerFrame(w) == screenFrame;
    })) << describe(raw->outerFrame(w));
    // Leaving full screen later finds the frame it had before adoption.
    ASSERT_TRUE(ax.setFullScreen(c.element(), false));
    EXPECT_TRUE(waitFor([&] { return raw->outerFrame(w) == windowed; }))
        << describe(raw->outerFrame(w)) << " instead of " << describe(windowed);
}

// The zezazizer's own full-screen mode, with panels that reserve 30 points at the top and 40 at
// the bottom of the screen, and one adopted window.
class FullScreenModeX11Test : public ControllerX11Test {
  protected:
    void SetUp() override {
        ControllerX11Test::SetUp();
        if (HasFatalFailure())
            return;
        for (Client* panel :
             {&spawn({"--type", "dock", "--geometry", "1280x30+0+0", "--strut", "0,0,30,0"}),
              &spawn({"--type", "dock", "--geometry", "1280x40+0+760", "--strut", "0,0,0,40"})}) {
            ASSERT_EQ(panel->windows.size(), 1u);
            panels.push_back(panel->windows[0]);
        }
        const Rect visibleAppKit{0, 40, 1280, 730};
        ASSERT_TRUE(waitFor([&] {
            auto s = host->screen();
            auto screens = desktop->screens().screens();
            return s && s->visibleFrame == visibleAppKit && !screens.empty() &&
                   screens[0].visibleFrame == visibleAppKit;
        })) << "the panels' struts did not reach the work area";
        Client& c = spawn({"--geometry", "300x200+200+200"});
        ASSERT_EQ(c.windows.size(), 1u);
        window = c.windows[0];
        ASSERT_TRUE(adopt(c));
        ASSERT_TRUE(waitFor([&] { return covers(window); }));
        windowedFrame = *frame(ours());
    }

    bool coversMonitor() {
        const Rect expectedArea{10, 30 + ZezazizerWindowController::tabBarHeight, 1260,
                                800 - 30 - ZezazizerWindowController::tabBarHeight - 40};
        return frame(ours()) == screenFrame && controller->contentRectInAXSpace() == expectedArea &&
               covers(window);
    }

    std::string describeState() {
        const QRect g = host->widget()->geometry();
        const QRect fg = host->widget()->frameGeometry();
        std::ostringstream s;
        s << "ours " << describe(frame(ours())) << " (Qt frame " << fg.x() << "," << fg.y() << " "
          << fg.width() << "x" << fg.height() << ", client " << g.x() << "," << g.y() << " "
          << g.width() << "x" << g.height() << ") area "
          << describe(controller->contentRectInAXSpace()) << " window " << describe(frame(window));
        return s.str();
    }

    // The outer frame our last geometry request asks for: Qt's client rectangle as requested,
    // plus the decorations the window manager says it has given the window.
    std::optional<Rect> requestedFrame() {
        auto extents = desktop->frameExtentsOfWindow(ours());
        if (!extents)
            return std::nullopt;
        const QRect g = host->widget()->geometry().marginsAdded(
            QMargins(extents->left, extents->top, extents->right, extents->bottom));
        return Rect{static_cast<double>(g.x()), static_cast<double>(g.y()),
                    static_cast<double>(g.width()), static_cast<double>(g.height())};
    }

    // Both panels are in front of the zezazizer in the window manager's stacking: it has not
    // been lifted into the layer of old-style full-screen windows.
    bool panelsInFront() {
        auto order = frontToBack();
        auto at = [&](std::uint32_t id) { return std::find(order.begin(), order.end(), id); };
        return at(ours()) != order.end() &&
               std::all_of(panels.begin(), panels.end(),
                           [&](std::uint32_t p) { return at(p) < at(ours()); });
    }

    std::uint32_t window = 0;
    std::vector<std::uint32_t> panels;
    Rect windowedFrame;
};

TEST_F(FullScreenModeX11Test, CoversTheMonitorWithTheWorkAreaInsets) {
    controller->enterFullScreenMode();
    EXPECT_TRUE(controller->isFullScreenMode);
    // The first fit already asks for the monitor, with the decorations the window manager gave
    // the hidden chrome rather than the title bar it had a moment before.
    EXPECT_EQ(requestedFrame(), screenFrame) << describeState();
    EXPECT_TRUE(waitFor([&] { return coversMonitor(); })) << describeState();
    EXPECT_EQ(host->contentInsets(), (ContentInsets{30, 10, -10, -40}));
}

TEST_F(FullScreenModeX11Test, SelectedWindowStaysInFrontOfTheZezazizer) {
    controller->enterFullScreenMode();
    ASSERT_TRUE(waitFor([&] { return coversMonitor(); })) << describeState();
    EXPECT_TRUE(waitFor([&] { return directlyBelow(window) && panelsInFront(); }))
        << describeOrder();

    // Clicking the zezazizer makes it key; the window manager keeps it among the normal windows
    // and the selected window comes back on top of it.
    ASSERT_TRUE(waitFor([&] { return !host->isKey(); })) << describeOrder();
    raw->activate(ours());
    EXPECT_TRUE(waitFor([&] { return host->isKey() && directlyBelow(window) && panelsInFront(); }))
        << describeOrder();
    EXPECT_TRUE(waitFor([&] { return coversMonitor(); })) << describeState();
}

TEST_F(FullScreenModeX11Test, LeavingRestoresTheZezazizerFrame) {
    controller->enterFullScreenMode();
    ASSERT_TRUE(waitFor([&] { return coversMonitor(); })) << describeState();
    controller->exitFullScreenMode();
    EXPECT_FALSE(controller->isFullScreenMode);
    EXPECT_EQ(host->contentInsets(), ContentInsets{});
    EXPECT_EQ(requestedFrame(), windowedFrame) << describeState();
    EXPECT_TRUE(waitFor([&] {
        auto f = frame(ours());
        return f && framesClose(*f, windowedFrame, 2.0) && covers(window);
    })) << describeState()
        << " instead of " << describe(windowedFrame);
}

TEST_F(ControllerX11Test, KilledClientLosesItsTabAndTheOtherApplicationComesBack) {
    Client& a = spawn({"--title", "Survivor", "--geometry", "300x200+20+20"});
    Client& b = spawn({"--title", "Doomed", "--geometry", "300x200+80+80"});
    ASSERT_EQ(a.windows.size(), 1u);
    ASSERT_EQ(b.windows.size(), 1u);
    ASSERT_TRUE(adopt(a));
    ASSERT_TRUE(adopt(b));
    ASSERT_TRUE(waitFor([&] { return raw->wmState(a.windows[0]) == iconicState; }));

    b.process.signal(SIGKILL);
    // The snap tick runs every second on real time; the tab goes within about one tick.
    EXPECT_TRUE(waitFor([&] { return controller->tabs.size() == 1u; }, 1.5));
    ASSERT_EQ(controller->tabs.size(), 1u);
    EXPECT_EQ(controller->tabs[0]->axWindow, a.element());
    EXPECT_EQ(controller->selectedIndex, 0);
    EXPECT_TRUE(waitFor([&] {
        return raw->wmState(a.windows[0]) == normalState && covers(a.windows[0]) &&
               directlyBelow(a.windows[0]);
    })) << describeOrder();
    EXPECT_TRUE(controller->hiddenByZezaziz.empty());
    EXPECT_TRUE(controller->snapTimerRunning());
}

}  // namespace
}  // namespace x11test
}  // namespace nestora

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The server must exist before Qt connects to it, so it is started here rather than by a
    // test environment; it sets DISPLAY for Qt, the backend and the test clients.
    return nestora::x11test::runWithQtOnXServer(argc, argv, "the tests",
                                                [](const std::string&) { return RUN_ALL_TESTS(); });
}
