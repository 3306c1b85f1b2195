// Running applications and the workspace's notifications. A RunningApplication is a live handle:
// its hidden and terminated states are read anew on every call.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/AXTypes.h"
#include "platform/Image.h"
#include "platform/Subscription.h"

namespace nestora {

enum class ActivationPolicy { regular = 0, accessory = 1, prohibited = 2 };

class RunningApplication {
  public:
    virtual ~RunningApplication() = default;
    virtual Pid processIdentifier() const = 0;
    virtual std::optional<std::string> localizedName() const = 0;
    virtual std::optional<std::string> bundleIdentifier() const = 0;
    virtual ActivationPolicy activationPolicy() const = 0;
    virtual bool isHidden() const = 0;
    virtual bool isTerminated() const = 0;
    virtual std::optional<Image> icon() const = 0;
    virtual bool hide() = 0;
    virtual bool unhide() = 0;
    // True when the platform granted the activation.
    virtual bool activate() = 0;
};

using AppRef = std::shared_ptr<RunningApplication>;

struct WorkspaceEvent {
    enum class Kind {
        applicationActivated,
        applicationTerminated,
        screenParametersChanged,
        thisApplicationBecameActive,
    };
    Kind kind;
    AppRef app;  // for the two application events
};

class Workspace {
  public:
    virtual ~Workspace() = default;
    virtual std::vector<AppRef> runningApplications() = 0;
    virtual AppRef application(Pid pid) = 0;  // null when no such process runs
    virtual Pid currentProcessIdentifier() = 0;
    virtual AppRef frontmostApplication() = 0;
    virtual bool openURL(const std::string& url) = 0;
    virtual bool reduceMotion() = 0;
    // Notifications are delivered on the main queue while the subscription lives.
    virtual Subscription subscribe(WorkspaceEvent::Kind kind,
                                   std::function<void(const WorkspaceEvent&)> handler) = 0;
};

}  // namespace nestora
