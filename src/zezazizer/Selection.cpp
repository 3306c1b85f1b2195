// Tab selection, hiding the other tabs' applications, and keeping the zezazizer below the
// selected window.
#include "zezazizer/ZezazizerWindowController.h"

namespace nestora {

void ZezazizerWindowController::selectTab(int index) {
    if (index < 0 || index >= static_cast<int>(tabs.size()))
        return;
    selectedIndex = index;
    refreshTabBar();
}

// Hiding and ordering arrive with the adoption work.
void ZezazizerWindowController::applyHiding() {}
void ZezazizerWindowController::windowDidBecomeKey() {}
void ZezazizerWindowController::appDidActivate(const WorkspaceEvent& /*event*/) {}

}  // namespace nestora
