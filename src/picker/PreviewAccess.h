// Asking for screen-capture access from the picker's footer. The request itself is the one every
// place that offers the permission uses: the second request while access is still missing opens
// the settings page, because the platform shows its own prompt only once.
#pragma once

#include <string_view>

#include "platform/Alerts.h"
#include "platform/Permissions.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

namespace nestora {

inline constexpr std::string_view screenRecordingAskedKey = "NestoraScreenRecordingAsked";
inline constexpr std::string_view screenRecordingSettingsURL =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";

// Remembers that access was asked for, asks, and opens the settings page on a repeated refusal.
void requestScreenRecordingAccess(UserDefaults& defaults, Permissions& permissions,
                                  Workspace& workspace);

// The alert that follows the request from the picker: a new grant applies only after a relaunch.
AlertContent screenRecordingAlert();

// The footer button: the request, then the alert, whatever the answer.
void enablePreviews(UserDefaults& defaults, Permissions& permissions, Workspace& workspace,
                    Alerts& alerts);

}  // namespace nestora
