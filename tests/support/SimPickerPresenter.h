// The picker seam without a toolkit: records each opening and lets a test pick an entry or cancel
// the way a click would. Its sheets take thumbnails through the same job as the real sheet, on the
// simulated desktop's queue, and keep the images they are given.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/Platform.h"
#include "platform/sim/SimHostWindow.h"
#include "windowcontrol/AX.h"
#include "zezazizer/PickerPresenter.h"

namespace nestora {

class SimPickerSheet : public PickerSheet, public std::enable_shared_from_this<SimPickerSheet> {
  public:
    SimPickerSheet(const Platform& platform, std::vector<PickerEntry> entries,
                   std::function<void(const PickerEntry&)> onPick, std::function<void()> onEnd,
                   SimHostWindow* host);

    void loadPreviews() override;
    bool isOpen() const override { return open_; }
    void close() override { end(); }

    // The user clicks tile i: the sheet ends, then its entry is handed on.
    void pick(int index);
    void cancel() { end(); }

    const std::vector<PickerEntry> entries;
    int loadPreviewsCalls = 0;
    std::map<int, Image> previews;  // images applied, by tile

  private:
    bool end();

    Platform platform_;
    AX ax_;
    std::function<void(const PickerEntry&)> onPick_;
    std::function<void()> onEnd_;
    SimHostWindow* host_;
    bool open_ = true;
};

class SimPickerPresenter : public PickerPresenter {
  public:
    // With a host, the sheet shows as attached to it while it is open.
    explicit SimPickerPresenter(const Platform& platform, SimHostWindow* host = nullptr)
        : platform_(platform), host_(host) {}

    std::shared_ptr<PickerSheet> beginSheet(std::vector<PickerEntry> entries,
                                            std::function<void(const PickerEntry&)> onPick,
                                            std::function<void()> onEnd) override;

    int openings() const { return static_cast<int>(sheets_.size()); }
    // The latest opening; null before the first. Held weakly, as only the controller owns it.
    std::shared_ptr<SimPickerSheet> last() const {
        return sheets_.empty() ? nullptr : sheets_.back().lock();
    }

  private:
    Platform platform_;
    SimHostWindow* host_;
    std::vector<std::weak_ptr<SimPickerSheet>> sheets_;
};

}  // namespace nestora
