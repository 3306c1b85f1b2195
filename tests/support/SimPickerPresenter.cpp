// The recording picker seam for controller tests.
#include "support/SimPickerPresenter.h"

#include "picker/WindowPreview.h"

namespace nestora {

SimPickerSheet::SimPickerSheet(const Platform& platform, std::vector<PickerEntry> entries,
                               std::function<void(const PickerEntry&)> onPick,
                               std::function<void()> onEnd, SimHostWindow* host)
    : entries(std::move(entries)),
      platform_(platform),
      ax_(platform.ax, platform.systemLog),
      onPick_(std::move(onPick)),
      onEnd_(std::move(onEnd)),
      host_(host) {
    // The host shows the sheet as attached from construction until end() clears it.
    if (host_)
        host_->setAttachedSheet(true);
}

void SimPickerSheet::loadPreviews() {
    ++loadPreviewsCalls;
    // The job and its callback hold the sheet only weakly, so a sheet dropped before its images
    // arrive is neither kept alive nor written to.
    std::weak_ptr<SimPickerSheet> weak = shared_from_this();
    WindowPreview::load(platform_, ax_, entries, weak, [weak](int index, const Image& image) {
        auto self = weak.lock();
        // An image is kept only while the sheet is open and its index names an entry, so images
        // that arrive late or out of range are dropped.
        if (self && self->open_ && index >= 0 &&
            static_cast<std::size_t>(index) < self->entries.size()) {
            self->previews[index] = image;
        }
    });
}

bool SimPickerSheet::end() {
    // After the first end this returns false, so later cancel, close or pick calls do nothing.
    if (!open_)
        return false;
    // Cleared before onEnd_ runs, so a callback that reaches back into the sheet finds it closed.
    open_ = false;
    if (host_)
        host_->setAttachedSheet(false);
    auto keep = shared_from_this();  // the end may drop the controller's reference
    if (auto end = onEnd_)
        end();
    return true;
}

void SimPickerSheet::pick(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size())
        return;
    // The entry and the callback are copied, and the sheet is kept alive, before end() runs
    // onEnd_. The pick is handed on only if this call ended the sheet.
    const PickerEntry entry = entries[static_cast<std::size_t>(index)];
    auto handOn = onPick_;
    auto keep = shared_from_this();
    if (end() && handOn)
        handOn(entry);
}

std::shared_ptr<PickerSheet> SimPickerPresenter::beginSheet(
    std::vector<PickerEntry> entries, std::function<void(const PickerEntry&)> onPick,
    std::function<void()> onEnd) {
    auto sheet = std::make_shared<SimPickerSheet>(platform_, std::move(entries), std::move(onPick),
                                                  std::move(onEnd), host_);
    // Only a weak pointer is stored, so the presenter counts openings without owning any sheet.
    sheets_.push_back(sheet);
    return sheet;
}

}  // namespace nestora
