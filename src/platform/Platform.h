// Everything the logic may reach in the outside world, handed down from the composition root.
// Plain references: the root owns the implementations and outlives every user.
#pragma once

#include "platform/Accessibility.h"
#include "platform/Alerts.h"
#include "platform/BundleInfo.h"
#include "platform/MainQueue.h"
#include "platform/Permissions.h"
#include "platform/ScreenCapture.h"
#include "platform/Screens.h"
#include "platform/SyntheticInput.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

namespace nestora {

struct Platform {
    MainQueue& queue;
    Accessibility& ax;
    WindowServer& windowServer;
    Workspace& workspace;
    Screens& screens;
    Alerts& alerts;
    UserDefaults& defaults;
    SystemLog& systemLog;
    Permissions& permissions;
    ScreenCapture& capture;
    SyntheticInput& input;
    const BundleInfo& bundle;
};

}  // namespace nestora
