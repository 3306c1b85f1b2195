// The application delegate: launch, the welcome rule, the lazily created updater, and
// termination, which hands every zezazized window back. Plain C++ so the launch sequence runs
// under test; the toolkit pieces it starts come in through AppServices.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "diagnostics/DebugLog.h"
#include "platform/Platform.h"
#include "platform/Updater.h"
#include "zezazizer/HostWindow.h"
#include "zezazizer/ZezazizerWindowController.h"

namespace nestora {

struct AppServices {
    std::function<std::unique_ptr<HostWindow>()> makeZezazizerWindow;
    std::function<void(bool firstRun)> showWelcome;
    std::function<void()> buildMainMenu;
    std::function<void()> activateIgnoringOtherApps;
    std::function<void()> scheduleStartupHooks;
    std::function<void()> quit;  // ends the event loop; called after the termination work
    UpdaterFactory* updaterFactory = nullptr;
};

class AppDelegate {
  public:
    AppDelegate(Platform& platform, DebugLog& log, AppServices services);
    ~AppDelegate();

    void applicationDidFinishLaunching();
    void finishLaunching();
    bool shouldShowWelcome() const;
    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }
    // Runs the termination work once, however many paths ask for it.
    void applicationWillTerminate();
    // Quit through the termination path (last window closed, a signal, the Quit command).
    void terminate();

    // Computed once, at first use: whether the build names an update feed.
    bool hasUpdateFeed();
    // Created on first use, and only when there is a feed; null otherwise.
    Updater* updaterController();

    void showWelcome(bool firstRun);

    const std::shared_ptr<ZezazizerWindowController>& windowController() const {
        return windowController_;
    }

  private:
    Platform& platform_;
    DebugLog& log_;
    AppServices services_;
    std::shared_ptr<ZezazizerWindowController> windowController_;
    std::unique_ptr<Updater> updater_;
    std::optional<bool> hasUpdateFeed_;
    bool terminated_ = false;
};

}  // namespace nestora
