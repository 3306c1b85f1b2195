// The seam through which the controller opens the window picker as a sheet on its window. The Qt
// sheet implements it for the real program; tests use one that records the entries and picks.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "picker/PickerEntry.h"

namespace nestora {

// One opening of the picker.
class PickerSheet {
  public:
    virtual ~PickerSheet() = default;
    // Starts the thumbnails (one background job per opening).
    virtual void loadPreviews() = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
};

class PickerPresenter {
  public:
    virtual ~PickerPresenter() = default;
    // Shows the sheet. onPick runs after the sheet has closed, with the chosen entry; onEnd runs
    // when the sheet ends for any reason (a pick or a cancel).
    virtual std::shared_ptr<PickerSheet> beginSheet(std::vector<PickerEntry> entries,
                                                    std::function<void(const PickerEntry&)> onPick,
                                                    std::function<void()> onEnd) = 0;
};

}  // namespace nestora
