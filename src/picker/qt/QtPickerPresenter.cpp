// The picker seam on Qt: a WindowPickerSheet per opening, window-modal on the zezazizer.
#include "picker/qt/QtPickerPresenter.h"

#include <QWidget>

#include "picker/qt/WindowPickerSheet.h"

namespace nestora {

QtPickerSheet::QtPickerSheet(WindowPickerSheet* sheet) : sheet_(sheet) {}

QtPickerSheet::~QtPickerSheet() {
    if (!sheet_)
        return;
    // Nobody listens any more: end quietly, and delete on the next turn (we may be inside one of
    // the sheet's own event handlers).
    sheet_->onEnd = nullptr;
    sheet_->cancel();
    sheet_->deleteLater();
}

void QtPickerSheet::loadPreviews() {
    if (sheet_)
        sheet_->loadPreviews();
}

bool QtPickerSheet::isOpen() const {
    return sheet_ && sheet_->isOpen();
}

void QtPickerSheet::close() {
    if (sheet_)
        sheet_->cancel();
}

QtPickerPresenter::QtPickerPresenter(const Platform& platform, QWidget* parent)
    : platform_(platform), parent_(parent) {}

std::shared_ptr<PickerSheet> QtPickerPresenter::beginSheet(
    std::vector<PickerEntry> entries, std::function<void(const PickerEntry&)> onPick,
    std::function<void()> onEnd) {
    auto* sheet =
        new WindowPickerSheet(std::move(entries), std::move(onPick), platform_, parent_.data());
    sheet->onEnd = std::move(onEnd);
    auto handle = std::make_shared<QtPickerSheet>(sheet);
    sheet->begin();
    return handle;
}

}  // namespace nestora
