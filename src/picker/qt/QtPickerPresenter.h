// Opens the picker sheet on the zezazizer's Qt window for the controller.
#pragma once

#include <QPointer>
#include <memory>

#include "platform/Platform.h"
#include "zezazizer/PickerPresenter.h"

class QWidget;

namespace nestora {}  // namespace nestora
#include "picker/qt/WindowPickerSheet.h"
namespace nestora {

// One opening on Qt. Letting go of it closes the sheet if it is still up; the widget itself is
// deleted later, so that a sheet can be let go of from inside its own click.
class QtPickerSheet : public PickerSheet {
  public:
    explicit QtPickerSheet(WindowPickerSheet* sheet);
    ~QtPickerSheet() override;
    QtPickerSheet(const QtPickerSheet&) = delete;
    QtPickerSheet& operator=(const QtPickerSheet&) = delete;

    void loadPreviews() override;
    bool isOpen() const override;
    // Ends the sheet with nothing picked.
    void close() override;

    WindowPickerSheet* sheet() const { return sheet_; }

  private:
    QPointer<WindowPickerSheet> sheet_;
};

class QtPickerPresenter : public PickerPresenter {
  public:
    // parent: the zezazizer's window widget. platform and parent must outlive every sheet.
    QtPickerPresenter(const Platform& platform, QWidget* parent);

    std::shared_ptr<PickerSheet> beginSheet(std::vector<PickerEntry> entries,
                                            std::function<void(const PickerEntry&)> onPick,
                                            std::function<void()> onEnd) override;

  private:
    Platform platform_;
    QPointer<QWidget> parent_;
};

}  // namespace nestora
