// Running applications and workspace notifications on the X11 backend: hide and unhide,
// activation, termination from the process's end, and names from desktop entries.
#include <signal.h>
#include <unistd.h>

#include <sys/stat.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "X11Fixture.h"

namespace nestora::x11test {
namespace {

using X11WorkspaceTest = X11Test;

// Collects the notifications of one kind while it lives.
struct Recorder {
    // Subscribes to one kind of notification; the handler records the process id of each event's
    // application, or 0 for an event with none, so duplicates are kept and can be counted.
    // Notifications stop reaching pids once sub is reset or the Recorder is destroyed.
    Recorder(Workspace& ws, WorkspaceEvent::Kind kind)
        : sub(ws.subscribe(kind, [this](const WorkspaceEvent& e) {
              pids.push_back(e.app ? e.app->processIdentifier() : 0);
          })) {}
    // True if any recorded notification carried this pid; a linear search that ignores order.
    bool saw(Pid pid) const { return std::find(pids.begin(), pids.end(), pid) != pids.end(); }
    std::vector<Pid> pids;
    Subscription sub;
};

// The user minimizes one of three windows first; the hide must iconify only the other two, and the
// unhide must restore only those, leaving the user's window minimized.
TEST_F(X11WorkspaceTest, UnhideBringsBackExactlyWhatTheHideTook) {
    Client& c = spawn({"--count", "3", "--geometry", "300x200+40+40"});
    ASSERT_EQ(c.windows.size(), 3u);
    std::uint32_t userMinimized = c.windows[0];
    // Minimized through the platform attribute before the hide, so this window belongs to the user
    // and must stay minimized after unhide.
    ASSERT_EQ(ax->platform().setAttribute(c.element(0), axname::minimized, true), axerr::success);
    // WM_STATE 3 is the ICCCM iconic state; the server and the AX layer must both agree before the
    // hide starts.
    ASSERT_TRUE(waitFor(
        [&] { return raw->wmState(userMinimized) == 3u && ax->isMinimized(c.element(0)); }));
    AppRef app = desktop->workspace().application(c.pid());
    ASSERT_TRUE(app);
    EXPECT_FALSE(app->isHidden());

    // isHidden is true as soon as hide returns; the iconify of windows 1 and 2 only shows on the
    // server afterwards.
    EXPECT_TRUE(app->hide());
    EXPECT_TRUE(app->isHidden());
    EXPECT_TRUE(waitFor(
        [&] { return raw->wmState(c.windows[1]) == 3u && raw->wmState(c.windows[2]) == 3u; }));
    // A hidden application offers no windows, and the windows the hide took are not minimized.
    EXPECT_TRUE(ax->windows(c.pid()).empty());
    // Window 1 was iconified by the hide, yet AX does not report it as minimized; only the user's
    // own minimize counts as one.
    EXPECT_FALSE(ax->isMinimized(c.element(1)));
    EXPECT_TRUE(ax->isMinimized(c.element(0)));

    EXPECT_TRUE(app->unhide());
    EXPECT_FALSE(app->isHidden());
    EXPECT_TRUE(waitFor([&] { return onScreen(c.windows[1]) && onScreen(c.windows[2]); }));
    // WM_STATE 1 is the ICCCM normal state.
    EXPECT_EQ(raw->wmState(c.windows[1]), 1u);
    EXPECT_EQ(raw->wmState(userMinimized), 3u);
    EXPECT_TRUE(ax->isMinimized(c.element(0)));
    EXPECT_FALSE(ax->isMinimized(c.element(1)));
    EXPECT_EQ(ax->windows(c.pid()).size(), 3u);
    // The second unhide has nothing recorded to restore and reports false.
    EXPECT_FALSE(app->unhide());  // nothing left to bring back

    // Someone else bringing back a window the hide took shows the whole application again.
    EXPECT_TRUE(app->hide());
    ASSERT_TRUE(waitFor([&] { return raw->wmState(c.windows[2]) == 3u; }));
    // An activation from outside, as a taskbar click would send, on one hidden window.
    raw->activate(c.windows[2]);
    // Window 1 was never activated, so its return shows that the whole application was unhidden,
    // while the user's window stays iconic.
    EXPECT_TRUE(waitFor([&] { return !app->isHidden() && onScreen(c.windows[1]); }));
    EXPECT_EQ(raw->wmState(userMinimized), 3u);
}

TEST_F(X11WorkspaceTest, ActivationIsGrantedAndNotified) {
    Client& a = spawn({"--title", "A"});
    Client& b = spawn({"--title", "B"});
    // Spawned without waiting for mapping because its window lives on desktop 2 and is not mapped
    // on the current one.
    Client& away = spawn({"--title", "Away", "--desktop", "2"}, false);
    ASSERT_EQ(a.windows.size(), 1u);
    ASSERT_EQ(b.windows.size(), 1u);
    ASSERT_EQ(away.windows.size(), 1u);
    // Subscribed after the three spawns, so only the activations triggered below are recorded.
    Recorder activated(desktop->workspace(), WorkspaceEvent::Kind::applicationActivated);

    AppRef appA = desktop->workspace().application(a.pid());
    ASSERT_TRUE(appA);
    EXPECT_TRUE(appA->activate());
    EXPECT_TRUE(waitFor([&] { return activated.saw(a.pid()); }));
    AppRef front = desktop->workspace().frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->processIdentifier(), a.pid());
    EXPECT_EQ(front, appA);  // one live handle per process

    EXPECT_TRUE(desktop->workspace().application(b.pid())->activate());
    EXPECT_TRUE(waitFor([&] { return activated.saw(b.pid()); }));

    // Nothing of it on this desktop and nothing raised: not granted.
    EXPECT_FALSE(desktop->workspace().application(away.pid())->activate());
    // Once raised, that window is the one to activate, and it comes here.
    ASSERT_TRUE(ax->raise(away.element()));
    // After the raise, the same call that was refused above is granted.
    EXPECT_TRUE(desktop->workspace().application(away.pid())->activate());
    EXPECT_TRUE(waitFor([&] { return activated.saw(away.pid()); }));

    // No notification is delivered after the subscription ends.
    activated.sub.reset();
    // The subscription is gone but pids is kept, so its size can be compared after one more
    // activation.
    std::size_t seen = activated.pids.size();
    EXPECT_TRUE(appA->activate());
    // Waits on the frontmost application instead of the recorder, which no longer hears anything.
    EXPECT_TRUE(waitFor([&] {
        AppRef f = desktop->workspace().frontmostApplication();
        return f && f->processIdentifier() == a.pid();
    }));
    EXPECT_EQ(activated.pids.size(), seen);
}

TEST_F(X11WorkspaceTest, TerminationIsTheProcessEndingNotAWindowClosing) {
    Client& c = spawn({"--count", "2"});
    ASSERT_EQ(c.windows.size(), 2u);
    Recorder terminated(desktop->workspace(), WorkspaceEvent::Kind::applicationTerminated);
    AppRef app = desktop->workspace().application(c.pid());
    ASSERT_TRUE(app);
    EXPECT_FALSE(app->isTerminated());

    // The client treats SIGTERM as a request to leave its loop and disconnect, which takes both
    // windows away.
    c.process.signal(SIGTERM);
    EXPECT_TRUE(waitFor([&] { return terminated.saw(c.pid()); }));
    EXPECT_TRUE(app->isTerminated());
    // Exactly one termination for this pid, although two windows went away.
    EXPECT_EQ(std::count(terminated.pids.begin(), terminated.pids.end(), c.pid()), 1);
    EXPECT_EQ(ax->platform()
                  .copyAttribute(ax->platform().applicationElement(c.pid()), axname::windows)
                  .error,
              axerr::cannotComplete);
}

// Points the XDG lookup at a scratch directory with two desktop entries, then expects three
// WM_CLASS cases: a match by StartupWMClass, a match by entry file name equal to the instance, and
// no entry, which falls back to the class for the name and the instance for the bundle identifier.
TEST_F(X11WorkspaceTest, NamesAndBundleIdentifiersFromDesktopEntriesAndClass) {
    // mkdtemp rewrites the trailing XXXXXX in place, so dir then holds the created path.
    char dir[] = "/tmp/nestora-apps-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    std::string apps = std::string(dir) + "/applications";
    ASSERT_EQ(mkdir(apps.c_str(), 0755), 0);
    auto write = [&](const std::string& file, const std::string& text) {
        std::ofstream(apps + "/" + file) << text;
    };
    write("org.example.ProbeEditor.desktop",
          "[Desktop Entry]\nType=Application\nName=Probe Editor\nStartupWMClass=ProbeEditor\n");
    write("idmatch.desktop", "[Desktop Entry]\nType=Application\nName=Matched By Id\n");
    setenv("XDG_DATA_HOME", dir, 1);
    setenv("XDG_DATA_DIRS", dir, 1);  // nothing of the machine's own

    struct Case {
        const char* wmClass;
        const char* name;
        const char* bundle;
    };
    const Case cases[] = {
        {"probe,ProbeEditor", "Probe Editor", "org.example.ProbeEditor"},
        {"idmatch,IdMatch", "Matched By Id", "idmatch"},
        {"plaininst,Plainclass", "Plainclass", "plaininst"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.wmClass);
        Client& c = spawn({"--class", k.wmClass});
        ASSERT_EQ(c.windows.size(), 1u);
        AppRef app = desktop->workspace().application(c.pid());
        ASSERT_TRUE(app);
        EXPECT_EQ(app->localizedName(), k.name);
        EXPECT_EQ(app->bundleIdentifier(), k.bundle);
        EXPECT_EQ(app->activationPolicy(), ActivationPolicy::regular);
        auto running = desktop->workspace().runningApplications();
        EXPECT_TRUE(
            std::any_of(running.begin(), running.end(), [&](const AppRef& r) { return r == app; }));
    }
    // The environment is restored and the scratch directory removed before the icon part, which
    // needs no desktop entries.
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DATA_DIRS");
    std::string cleanup = std::string("rm -rf ") + dir;
    EXPECT_EQ(std::system(cleanup.c_str()), 0);

    // The client fills each icon pixel with 0xFF000000 | 0x00ff00, so the first pixel reads back
    // as 0xFF00FF00; the utility type is expected to give the accessory policy.
    Client& icon = spawn({"--icon", "32", "--type", "utility", "--color", "00ff00"});
    ASSERT_EQ(icon.windows.size(), 1u);
    AppRef app = desktop->workspace().application(icon.pid());
    ASSERT_TRUE(app);
    EXPECT_EQ(app->activationPolicy(), ActivationPolicy::accessory);
    auto image = app->icon();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 32);
    EXPECT_EQ(image->argb.at(0), 0xFF00FF00u);
    EXPECT_EQ(desktop->workspace().currentProcessIdentifier(), getpid());
    // A negative pid matches no running application and yields null.
    EXPECT_EQ(desktop->workspace().application(-5), nullptr);
}

}  // namespace
}  // namespace nestora::x11test
