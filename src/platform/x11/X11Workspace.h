// Running applications on X11: an application is the set of managed windows that share a
// process (attributed through X-Resource). Names and bundle identifiers come from desktop
// entries matched by WM_CLASS; termination is the process's end, seen through a pidfd.
#pragma once

#include <map>
#include <memory>

#include "platform/MainQueue.h"
#include "platform/Workspace.h"

namespace nestora::x11 {

class Session;
struct WorkspaceCore;

class X11Workspace final : public Workspace {
  public:
    X11Workspace(Session& session, MainQueue& queue);
    ~X11Workspace() override;

    std::vector<AppRef> runningApplications() override;
    AppRef application(Pid pid) override;
    Pid currentProcessIdentifier() override;
    AppRef frontmostApplication() override;
    bool openURL(const std::string& url) override;
    bool reduceMotion() override { return false; }
    Subscription subscribe(WorkspaceEvent::Kind kind,
                           std::function<void(const WorkspaceEvent&)> handler) override;

    // Called by the session's listener; each posts a notification on the main queue.
    void applicationActivated(Pid pid);
    void processEnded(Pid pid);
    void screensChanged();

  private:
    AppRef appFor(Pid pid);
    void post(WorkspaceEvent::Kind kind, AppRef app);

    Session& session_;
    MainQueue& queue_;
    std::shared_ptr<WorkspaceCore> core_;
    std::map<Pid, AppRef> apps_;
    struct Subscribers;
    std::shared_ptr<Subscribers> subscribers_;
};

}  // namespace nestora::x11
