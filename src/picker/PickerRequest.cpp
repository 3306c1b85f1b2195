// Opening the window picker from the controller and routing what the user picks.
#include "zezazizer/ZezazizerWindowController.h"

namespace nestora {

// The picker's entries and its sheet arrive with the picker work.
void ZezazizerWindowController::showPicker() {}
std::vector<PickerEntry> ZezazizerWindowController::pickerEntries() { return {}; }

void ZezazizerWindowController::handlePick(const PickerEntry& entry) {
    if (entry.ghost) return fetchGhost(entry.app, *entry.ghost);
    if (entry.window) return adoptWindow(entry.app, *entry.window);
    revealHiddenApp(entry.app);
}

// Fetching a window from another desktop arrives with its own work.
void ZezazizerWindowController::fetchGhost(const AppRef& /*app*/, const GhostWindow& /*ghost*/) {}

}  // namespace nestora
