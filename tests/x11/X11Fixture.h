// The X11 test fixture: Xvfb and openbox for one test program, the X test client as a child
// process, an independent connection that reads the truth from the server, and a main queue the
// tests drain themselves. Every wait is a condition under a deadline.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/MainQueue.h"
#include "platform/SystemLog.h"
#include "platform/x11/X11Desktop.h"
#include "windowcontrol/AX.h"

namespace nestora::x11test {

// A child process started by the fixture and stopped by its pid.
class ChildProcess {
  public:
    ChildProcess() = default;
    ChildProcess(ChildProcess&& o) noexcept;
    ChildProcess& operator=(ChildProcess&& o) noexcept;
    ~ChildProcess();
    // Starts argv[0] (a path) with extra environment entries; with captureOutput its standard
    // output can be read line by line.
    static std::optional<ChildProcess> start(const std::vector<std::string>& argv,
                                             bool captureOutput, std::string* error);
    static ChildProcess adopt(pid_t pid);  // a child started some other way
    pid_t pid() const { return pid_; }
    std::optional<std::string> readLine(double seconds);
    bool waitExit(double seconds);  // true once it has ended (and is reaped)
    void signal(int sig);
    void stop();  // SIGTERM, then SIGKILL after a deadline; always reaps

  private:
    pid_t pid_ = -1;
    int pidfd_ = -1;
    int out_ = -1;
    std::string buffer_;
    bool reaped_ = false;
};

// Xvfb (-displayfd, -nolisten tcp) and openbox with the test configuration.
class XServer {
  public:
    bool start(std::string* error);
    void stop();
    const std::string& display() const { return display_; }

  private:
    std::optional<ChildProcess> xvfb_;
    std::optional<ChildProcess> wm_;
    std::string display_;
    std::string configDir_;
};

// The gtest environment owning the server for the whole program.
class XServerEnvironment : public ::testing::Environment {
  public:
    void SetUp() override;
    void TearDown() override;
    static const std::string& display();

  private:
    XServer server_;
};

// A main queue that runs its work when the test drains it.
class TestQueue final : public MainQueue {
  public:
    void async(std::function<void()> fn) override;
    std::shared_ptr<WorkItem> after(double seconds, std::function<void()> fn) override;
    std::shared_ptr<RepeatingTimer> repeating(double seconds, std::function<void()> fn) override;
    double mediaTime() override;
    double now() override;
    void background(std::function<void()> work, std::function<void()> thenOnMain) override;
    void drain();  // runs what is due, including what that work schedules for now

  private:
    struct Item;
    std::deque<std::function<void()>> ready_;
    std::vector<std::shared_ptr<Item>> timed_;
};

class RecordingLog final : public SystemLog {
  public:
    void write(std::string_view message) override { lines.emplace_back(message); }
    std::vector<std::string> lines;
};

// The server's own answers, through a connection of its own (no cache).
class RawX {
  public:
    explicit RawX(const std::string& display);
    ~RawX();
    bool ok() const;
    std::optional<Rect> outerFrame(std::uint32_t client);  // root coordinates
    std::optional<std::uint32_t> wmState(std::uint32_t client);
    std::vector<std::uint32_t> stacking();  // bottom to top
    std::uint32_t currentDesktop();
    std::optional<Point> pointer();
    bool wmReady();  // openbox has announced itself and its four desktops
    void waitForEvent(int milliseconds);
    void setCurrentDesktop(std::uint32_t desktop);
    void activate(std::uint32_t client);  // as a taskbar would on a click
    void maximize(std::uint32_t client);  // both directions, as a title-bar double click would
    bool hasState(std::uint32_t client, const char* state);  // in _NET_WM_STATE

  private:
    std::vector<std::uint32_t> cardinals(std::uint32_t window, const char* atom);
    void message(std::uint32_t window, const char* type, std::uint32_t d0, std::uint32_t d1 = 0,
                 std::uint32_t d2 = 0, std::uint32_t d3 = 0);
    struct Conn;
    std::unique_ptr<Conn> c_;
};

// A running test client and the windows it made.
struct Client {
    ChildProcess process;
    std::vector<std::uint32_t> windows;
    pid_t pid() const { return process.pid(); }
    AXElement element(std::size_t i = 0) const {
        return {AXElement::Kind::window, process.pid(), windows.at(i)};
    }
};

// Starts the test client with these options and reads the ids of the windows it created from its
// "READY" line. False, with a test failure added, when it did not start.
bool launchClient(Client& client, std::vector<std::string> options);

class X11Test : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the test client with these options and waits until the window manager manages
    // every window it made (and maps those expected on the current desktop).
    Client& spawn(std::vector<std::string> options, bool waitMapped = true);
    // Processes X events and the main queue until pred holds or the deadline passes.
    bool waitFor(const std::function<bool()>& pred, double seconds = 5.0);
    bool managed(std::uint32_t window);
    bool onScreen(std::uint32_t window);
    std::vector<std::uint32_t> frontToBack(bool onScreenOnly);

    TestQueue queue;
    RecordingLog log;
    std::unique_ptr<x11::X11Desktop> desktop;
    std::unique_ptr<AX> ax;
    std::unique_ptr<RawX> raw;
    std::vector<std::string> unexpectedErrors;

  private:
    std::vector<std::unique_ptr<Client>> clients_;
};

}  // namespace nestora::x11test
