// Handing windows back: releasing a tab, restoring everything at quit, and an application that
// quits while it has tabs.
#include "zezazizer/ZezazizerWindowController.h"

namespace nestora {

void ZezazizerWindowController::appDidTerminate(const WorkspaceEvent& event) {
    if (!event.app)
        return;
    const Pid pid = event.app->processIdentifier();
    windowCache.erase(pid);
    hiddenByZezaziz.erase(pid);
    removeTabs([pid](const ManagedWindow& tab) { return tab.pid() == pid; });
}

// Release and restore arrive with the adoption work; with no way to adopt yet there is nothing
// to hand back.
void ZezazizerWindowController::releaseTab(int /*index*/) {}
void ZezazizerWindowController::restoreAll() {}

}  // namespace nestora
