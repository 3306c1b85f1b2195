// The picker: a sheet, modal on the zezazizer's window, that shows every picker entry as a tile in
// a scrolling grid of four columns. One click on a tile ends the sheet and hands its entry on;
// Cancel or Escape ends it with nothing picked. The footer says whether thumbnails are on and
// offers to ask for the access they need.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

#include "picker/PickerEntry.h"
#include "platform/Platform.h"
#include "windowcontrol/AX.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace nestora {

class PickerTileView;

class WindowPickerSheet : public QDialog {
  public:
    // parent: the zezazizer's window; the sheet blocks only that window.
    WindowPickerSheet(std::vector<PickerEntry> entries,
                      std::function<void(const PickerEntry&)> onPick, const Platform& platform,
                      QWidget* parent = nullptr);
    ~WindowPickerSheet() override;

    // Runs once when the sheet ends, whether by a pick or a cancel, before the pick is handed on.
    std::function<void()> onEnd;

    // Shows the sheet on its parent; returns at once.
    void begin();
    // Shown and not ended yet.
    bool isOpen() const;
    // Tile i was clicked: the sheet ends, then its entry goes to onPick. Once only.
    void pick(int index);
    void cancel();
    // The footer button: asks for screen-capture access and explains when it takes effect.
    void enablePreviews();
    // Starts the thumbnails of this opening (one background job); returns at once.
    void loadPreviews();

    const std::vector<PickerEntry>& entries() const { return entries_; }
    const std::vector<PickerTileView*>& tiles() const { return tiles_; }
    QLabel* heading() const { return heading_; }
    QLabel* explanation() const { return explanation_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* grid() const { return grid_; }
    QLabel* notice() const { return notice_; }
    // Absent when access is granted.
    QPushButton* enablePreviewsButton() const { return enableButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

  protected:
    // Escape and the window's close button.
    void reject() override;

  private:
    QWidget* buildGrid();
    QWidget* previewNotice();
    // Hides the sheet and runs onEnd; false when it had ended already.
    bool endSheet();

    std::vector<PickerEntry> entries_;
    std::function<void(const PickerEntry&)> onPick_;
    Platform platform_;
    AX ax_;
    std::vector<PickerTileView*> tiles_;
    bool ended_ = false;
    // The preview job reaches the sheet only while this lives: it is dropped when the sheet ends.
    std::shared_ptr<int> previewTarget_ = std::make_shared<int>(0);

    QLabel* heading_ = nullptr;
    QLabel* explanation_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* grid_ = nullptr;
    QLabel* notice_ = nullptr;
    QPushButton* enableButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

}  // namespace nestora
