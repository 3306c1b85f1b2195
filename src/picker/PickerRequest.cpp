// Opening the window picker from the controller.
#include "zezazizer/ZezazizerWindowController.h"

namespace nestora {

// The picker arrives with the views and picker work.
void ZezazizerWindowController::showPicker() {}

}  // namespace nestora
