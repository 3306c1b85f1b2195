// The zezazizer's own full-screen mode.
#include "zezazizer/ZezazizerWindowController.h"

namespace nestora {

// The mode arrives with the full-screen work.
void ZezazizerWindowController::enterFullScreenMode() {}
void ZezazizerWindowController::exitFullScreenMode() {}
void ZezazizerWindowController::screenParametersChanged() {}

}  // namespace nestora
