// Thumbnails in the picker sheet: they arrive after the sheet is up, replace the icon only where a
// capture succeeded, are never taken larger than the window, and never reach a sheet that ended.
// One case runs on Qt's own queue with a capture that blocks, to show the main thread never waits.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "UiTestSupport.h"
#include "picker/qt/PickerTileView.h"
#include "picker/qt/WindowPickerSheet.h"
#include "platform/qt/QtMainQueue.h"
#include "platform/sim/SimDesktop.h"

namespace nestora {
namespace {

class PickerSheetPreview : public ::testing::Test {
  protected:
    void SetUp() override {
        parent.show();
        sim.setScreenCaptureGranted(true);
        editor = &sim.addApp({.name = "Editor"});
    }

    PickerEntry entryFor(const AXElement& w) { return {editor->ref(), w, std::nullopt, 1, "t"}; }

    std::unique_ptr<WindowPickerSheet> open(std::vector<PickerEntry> entries,
                                            const Platform& with) {
        auto sheet = std::make_unique<WindowPickerSheet>(
            std::move(entries), [](const PickerEntry&) {}, with, &parent);
        sheet->begin();
        return sheet;
    }

    SimDesktop sim;
    Platform platform = sim.platform();
    QWidget parent;
    SimApp* editor = nullptr;
};

TEST_F(PickerSheetPreview, ThumbnailsArriveLaterAndOnlyWhereACaptureSucceeded) {
    AXElement large = sim.addWindow(*editor, {.frame = {0, 30, 1440, 900}});
    AXElement small = sim.addWindow(*editor, {.frame = {100, 100, 200, 100}});
    AXElement broken = sim.addWindow(*editor, {.frame = {300, 300, 600, 400}});
    sim.failCapture(sim.window(broken).number);
    SimApp& hidden = sim.addApp({.name = "Hidden", .hidden = true});
    auto sheet = open({entryFor(large),
                       entryFor(small),
                       entryFor(broken),
                       {hidden.ref(), std::nullopt, std::nullopt, 1, ""}},
                      platform);
    const QImage icon = sheet->tiles()[0]->previewBox()->image();
    sim.queue().setBackgroundDuration(0.2);

    sheet->loadPreviews();
    sim.queue().runPending();
    for (const PickerTileView* tile : sheet->tiles())
        EXPECT_FALSE(tile->previewBox()->showsThumbnail());

    sim.queue().advance(0.2);
    const auto& tiles = sheet->tiles();
    EXPECT_TRUE(tiles[0]->previewBox()->showsThumbnail());
    EXPECT_EQ(tiles[0]->previewBox()->image().size(), QSize(275, 172));
    // A small window is taken at its own size, never enlarged.
    EXPECT_TRUE(tiles[1]->previewBox()->showsThumbnail());
    EXPECT_EQ(tiles[1]->previewBox()->image().size(), QSize(200, 100));
    // Failed capture and hidden application: their icons stay.
    EXPECT_FALSE(tiles[2]->previewBox()->showsThumbnail());
    EXPECT_EQ(tiles[2]->previewBox()->image(), icon);
    EXPECT_FALSE(tiles[3]->previewBox()->showsThumbnail());
    EXPECT_EQ(sim.calls("shareableWindows"), 1);
}

TEST_F(PickerSheetPreview, AThumbnailFillsTheBoxButForItsMarginKeepingItsProportions) {
    const struct {
        Rect frame;
        QRectF drawn;
    } cases[] = {
        // The box is 144 x 86; inside the 3-point margin 138 x 80.
        {{0, 30, 2000, 600}, QRectF(3, 22.4, 138, 41.2)},  // wide: full width
        {{0, 30, 400, 800}, QRectF(52, 3, 40, 80)},        // tall: full height
        {{0, 30, 200, 100}, QRectF(3, 8.5, 138, 69)},      // small windows are drawn larger
    };
    for (const auto& c : cases) {
        AXElement w = sim.addWindow(*editor, {.frame = c.frame});
        auto sheet = open({entryFor(w)}, platform);
        sheet->loadPreviews();
        sim.queue().advance(1);
        const PreviewBox* box = sheet->tiles()[0]->previewBox();
        ASSERT_TRUE(box->showsThumbnail()) << describe(c.frame);
        const QRectF r = box->imageRect();
        EXPECT_NEAR(r.x(), c.drawn.x(), 0.2) << describe(c.frame);
        EXPECT_NEAR(r.y(), c.drawn.y(), 0.2) << describe(c.frame);
        EXPECT_NEAR(r.width(), c.drawn.width(), 0.2) << describe(c.frame);
        EXPECT_NEAR(r.height(), c.drawn.height(), 0.2) << describe(c.frame);
        sheet->cancel();
        sim.closeWindow(w);
        sim.queue().advance(1);
    }
}

TEST_F(PickerSheetPreview, NothingReachesASheetThatEndedOrWasDestroyed) {
    AXElement w = sim.addWindow(*editor, {.frame = {100, 100, 800, 600}});
    sim.queue().setBackgroundDuration(0.5);

    auto ended = open({entryFor(w)}, platform);
    ended->loadPreviews();
    sim.queue().runPending();
    ended->cancel();
    sim.queue().advance(1);
    EXPECT_FALSE(ended->tiles()[0]->previewBox()->showsThumbnail());

    auto destroyed = open({entryFor(w)}, platform);
    destroyed->loadPreviews();
    sim.queue().runPending();
    destroyed.reset();
    sim.queue().advance(1);  // would touch freed tiles if the job still reached the sheet
    EXPECT_EQ(sim.calls("capture"), 2);
}

// A capture service that blocks until the test lets it go, and notes the thread it ran on.
class HeldCapture : public ScreenCapture {
  public:
    explicit HeldCapture(ScreenCapture& real) : real_(real) {}

    std::optional<std::vector<ShareableWindow>> shareableWindows() override {
        std::unique_lock lock(mutex_);
        thread_ = std::this_thread::get_id();
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
        return real_.shareableWindows();
    }
    std::optional<Image> capture(std::uint32_t number, int w, int h) override {
        return real_.capture(number, w, h);
    }

    bool entered() {
        std::lock_guard lock(mutex_);
        return entered_;
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    std::thread::id thread() {
        std::lock_guard lock(mutex_);
        return thread_;
    }

  private:
    ScreenCapture& real_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool released_ = false;
    std::thread::id thread_;
};

TEST_F(PickerSheetPreview, OnQtTheCaptureRunsOffTheMainThreadWhichNeverWaits) {
    AXElement w = sim.addWindow(*editor, {.frame = {100, 100, 800, 600}});
    QtMainQueue queue;
    HeldCapture held(sim);
    Platform real{queue,          sim, sim, sim,  sim, sim,
                  sim.defaults(), sim, sim, held, sim, sim.bundle()};
    auto sheet = open({entryFor(w)}, real);

    sheet->loadPreviews();  // returns while the capture is held
    ASSERT_TRUE(uitest::waitUntil([&] { return held.entered(); }));
    EXPECT_NE(held.thread(), std::this_thread::get_id());
    QCoreApplication::processEvents();  // the main thread keeps turning meanwhile
    EXPECT_FALSE(sheet->tiles()[0]->previewBox()->showsThumbnail());

    held.release();
    EXPECT_TRUE(
        uitest::waitUntil([&] { return sheet->tiles()[0]->previewBox()->showsThumbnail(); }));
}

}  // namespace
}  // namespace nestora
