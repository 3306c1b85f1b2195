// The screen-capture request and the picker's explanation after it.
#include "picker/PreviewAccess.h"

#include <string>

namespace nestora {

void requestScreenRecordingAccess(UserDefaults& defaults, Permissions& permissions,
                                  Workspace& workspace) {
    // The flag is read before it is set, so the first call only shows the platform's prompt.
    const std::string key(screenRecordingAskedKey);
    const bool askedBefore = defaults.boolForKey(key);
    defaults.setBool(key, true);
    // screenCaptureRequest is evaluated first, so it runs on every call. The settings page opens
    // only when access is still refused and an earlier call had already set the flag.
    if (!permissions.screenCaptureRequest() && askedBefore)
        workspace.openURL(std::string(screenRecordingSettingsURL));
}

AlertContent screenRecordingAlert() {
    return {"Screen Recording access",
            "If you granted access, quit and reopen Nestora \u2014 macOS only applies a new Screen "
            "Recording grant on the next launch.\n\nNestora uses it for one thing: drawing a "
            "thumbnail of each window in this picker. Nothing is recorded, stored or sent.",
            {"OK"}};
}

void enablePreviews(UserDefaults& defaults, Permissions& permissions, Workspace& workspace,
                    Alerts& alerts) {
    requestScreenRecordingAccess(defaults, permissions, workspace);
    // The alert follows the request whatever it answered, because a grant takes effect only after
    // a relaunch.
    alerts.runModal(screenRecordingAlert());
}

}  // namespace nestora
