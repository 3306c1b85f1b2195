// Opening the window picker from the controller and routing what the user picks.
#include "zezazizer/ZezazizerWindowController.h"

namespace nestora {

void ZezazizerWindowController::showPicker() {
    if (!ensureAccessibilityTrusted())
        return;
    if (!window_ || !pickerPresenter)
        return;
    // One picker at a time: a second sheet would be queued behind the first on a real window,
    // and the first one's end would forget the second.
    if (pickerSheet && pickerSheet->isOpen())
        return;

    std::weak_ptr<ZezazizerWindowController> weak = weak_from_this();
    auto onPick = [weak](const PickerEntry& entry) {
        if (auto self = weak.lock())
            self->handlePick(entry);
    };
    // The end of a sheet forgets that sheet only, never one opened after it.
    auto opened = std::make_shared<std::weak_ptr<PickerSheet>>();
    auto onEnd = [weak, opened] {
        auto self = weak.lock();
        if (!self || !self->pickerSheet)
            return;
        if (self->pickerSheet == opened->lock())
            self->pickerSheet.reset();
    };
    std::shared_ptr<PickerSheet> sheet =
        pickerPresenter->beginSheet(pickerEntries(), std::move(onPick), std::move(onEnd));
    if (!sheet || !sheet->isOpen())
        return;
    *opened = sheet;
    pickerSheet = sheet;
    sheet->loadPreviews();
}

void ZezazizerWindowController::handlePick(const PickerEntry& entry) {
    if (entry.ghost)
        return fetchGhost(entry.app, *entry.ghost);
    if (entry.window)
        return adoptWindow(entry.app, *entry.window);
    revealHiddenApp(entry.app);
}

// Fetching a window from another desktop arrives with its own work.
void ZezazizerWindowController::fetchGhost(const AppRef& /*app*/, const GhostWindow& /*ghost*/) {}

}  // namespace nestora
