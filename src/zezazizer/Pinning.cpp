// Keeping every tab's window on the content area: pinning, following the zezazizer, the snap tick.
#include "zezazizer/ZezazizerWindowController.h"

namespace nestora {

// Pinning and following arrive with the adoption work; until then there is nothing to place.
void ZezazizerWindowController::pinAll(const char* /*reason*/) {}
void ZezazizerWindowController::snapTick() {}
void ZezazizerWindowController::windowDidMove() {}
void ZezazizerWindowController::windowDidResize() {}
void ZezazizerWindowController::windowDidEndLiveResize() {}

}  // namespace nestora
