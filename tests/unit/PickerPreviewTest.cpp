// Window thumbnails: the size rule, which tiles ask for one, how windows are matched, and the one
// background job per opening whose images reach only a sheet that is still there.
#include <gtest/gtest.h>

#include "picker/WindowPreview.h"
#include "support/ControllerFixture.h"
#include "support/SimPickerPresenter.h"

namespace nestora {
namespace {

using Size2 = WindowPreview::PixelSize;

TEST(PickerPreviewSize, FitsTheBoxNeverEnlargedAtLeastOnePixel) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        Rect frame;
        Size2 expected;
    } cases[] = {
        {{0, 0, 1440, 900}, {275, 172}},   // scale 172/900
        {{0, 0, 2000, 600}, {288, 86}},    // scale 0.144
        {{0, 0, 200, 100}, {200, 100}},    // small windows are taken at their own size
        {{0, 0, 288, 172}, {288, 172}},    //
        {{0, 0, 100.5, 50.5}, {101, 51}},  // halves round away from zero
        {{0, 0, 0, 500}, {1, 172}},        // at least one pixel
        {{0, 0, -40, 100}, {1, 100}},      //
        {{0, 0, nan, 100}, {1, 100}},      // untrusted values that are no number count as 0
        {{0, 0, 1e300, 1e300}, {172, 172}},
    };
    for (const auto& c : cases) {
        // Scales by the smaller of 288/width and 172/height, never above 1, rounds, and makes each
        // side at least 1 pixel. For 1440×900 the scale is min(0.2, 0.191), so the result is
        // 1440·172/900 ≈ 275.2, rounded to 275, by 172. For 1e300 both ratios shrink alike, giving
        // 172×172.
        EXPECT_EQ(WindowPreview::captureSize(c.frame, 288, 172), c.expected) << describe(c.frame);
    }
}

class PickerPreview : public ControllerFixture {
  protected:
    // Screen-capture access is granted by default, so every test here can produce requests and
    // images unless it turns access off.
    void SetUp() override {
        ControllerFixture::SetUp();
        sim.setScreenCaptureGranted(true);
        editor = &sim.addApp({.name = "Editor"});
    }

    PickerEntry windowEntry(const AXElement& w) { return {editor->ref(), w, std::nullopt, 1, ""}; }
    // Takes the window number and frame as they are now, the way a tile for a window on another
    // desktop holds them.
    PickerEntry ghostEntry(const AXElement& w) {
        const SimWindow& sw = sim.window(w);
        return {editor->ref(), std::nullopt, GhostWindow{sw.number, sw.frame, std::nullopt, false},
                1, ""};
    }

    SimApp* editor = nullptr;
};

TEST_F(PickerPreview, RequestsFollowTheTilesThatCanHaveAThumbnail) {
    AXElement here = sim.addWindow(*editor, {.frame = {10, 40, 800, 600}});
    AXElement gone = sim.addWindow(*editor, {.frame = {20, 50, 800, 600}});
    AXElement away =
        sim.addWindow(*editor, {.frame = {30, 60, 900, 700}, .desktop = sim.addDesktop()});
    const std::vector<PickerEntry> entries{
        {editor->ref(), std::nullopt, std::nullopt, 1, ""},  // hidden application: none
        windowEntry(gone),
        windowEntry(here),
        ghostEntry(away)};
    // The window is closed after its entry was built, so no request is made for it.
    sim.closeWindow(gone);
    sim.queue().runPending();

    const auto requests = WindowPreview::requests(entries, controller->ax());
    // Each request holds the entry's index, the owner's pid, the frame read now and, for a tile of
    // a window on another desktop only, the window number; entries 0 and 1 produce no request.
    const std::vector<WindowPreview::Request> expected{
        {2, editor->pid(), {10, 40, 800, 600}, std::nullopt},
        {3, editor->pid(), {30, 60, 900, 700}, sim.window(away).number}};
    EXPECT_EQ(requests, expected);
}

TEST_F(PickerPreview, MatchesWindowsByNumberOrByOwnerAndFrameWithin4Points) {
    AXElement still = sim.addWindow(*editor, {.frame = {0, 30, 1440, 870}});
    AXElement nudged = sim.addWindow(*editor, {.frame = {100, 100, 800, 600}});
    AXElement moved = sim.addWindow(*editor, {.frame = {200, 200, 800, 600}});
    AXElement broken = sim.addWindow(*editor, {.frame = {300, 300, 200, 100}});
    AXElement away =
        sim.addWindow(*editor, {.frame = {50, 60, 2000, 600}, .desktop = sim.addDesktop()});
    SimApp& other = sim.addApp({.name = "Other"});
    AXElement lookalike = sim.addWindow(other, {.frame = {400, 100, 600, 500}});
    const std::vector<PickerEntry> entries{windowEntry(still),
                                           windowEntry(nudged),
                                           windowEntry(moved),
                                           windowEntry(broken),
                                           ghostEntry(away),
                                           // Same frame as Other's window, but not its owner.
                                           {editor->ref(), lookalike, std::nullopt, 1, ""}};
    const auto requests = WindowPreview::requests(entries, controller->ax());
    // At opening all six entries still produce requests; the changes below happen before the
    // capture.
    ASSERT_EQ(requests.size(), 6u);

    // What happens between the opening and the capture.
    sim.window(nudged).frame.x += 4;
    sim.window(nudged).frame.height -= 4;
    sim.window(moved).frame.x += 5;
    sim.window(away).frame = {500, 500, 700, 300};  // matched by number alone
    sim.failCapture(sim.window(broken).number);
    sim.resetCalls();

    const auto images = WindowPreview::capture(sim, requests, 288, 172);
    // One window listing per capture call, however many requests there are.
    EXPECT_EQ(sim.calls("shareableWindows"), 1);
    std::vector<int> indices;
    for (const auto& [index, image] : images)
        indices.push_back(index);
    // "moved" is too far off, "broken" fails to capture, and the lookalike's frame belongs to a
    // window with another owner, so indices 2, 3 and 5 get no image.
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 4}));
    // Sized from the frame read at opening.
    EXPECT_EQ((Size2{images.at(0).width, images.at(0).height}), (Size2{285, 172}));
    EXPECT_EQ((Size2{images.at(4).width, images.at(4).height}), (Size2{288, 86}));
    // Each image is of its own window.
    EXPECT_EQ(images.at(1).argb, sim.capture(sim.window(nudged).number, 229, 172)->argb);
}

TEST_F(PickerPreview, WithoutTheCaptureServiceEveryTileKeepsItsIcon) {
    AXElement w = sim.addWindow(*editor, {.frame = {100, 100, 800, 600}});
    const auto requests = WindowPreview::requests({windowEntry(w)}, controller->ax());
    // Access is turned off after the requests were built; capture then returns nothing and never
    // calls the capture service.
    sim.setScreenCaptureGranted(false);
    EXPECT_TRUE(WindowPreview::capture(sim, requests, 288, 172).empty());
    EXPECT_EQ(sim.calls("capture"), 0);
}

// A capture service that answers with images whose pixels do not fill their size.
class ShortImages : public ScreenCapture {
  public:
    std::optional<std::vector<ShareableWindow>> shareableWindows() override {
        // Both windows have the same owner and frame and differ only in their numbers.
        return std::vector<ShareableWindow>{{7, {0, 0, 400, 300}, 42}, {8, {0, 0, 400, 300}, 42}};
    }
    std::optional<Image> capture(std::uint32_t number, int w, int h) override {
        Image image{w, h, {}};
        // Window 7's image is one pixel short of width × height.
        image.argb.resize(static_cast<std::size_t>(w * h) - (number == 7 ? 1 : 0), 0xFF0000FFu);
        return image;
    }
};

TEST(PickerPreviewCapture, AnImageThatDoesNotFillItsSizeIsDropped) {
    ShortImages service;
    const std::vector<WindowPreview::Request> requests{{0, 42, {0, 0, 400, 300}, 7u},
                                                       {1, 42, {0, 0, 400, 300}, 8u}};
    const auto images = WindowPreview::capture(service, requests, 288, 172);
    ASSERT_EQ(images.size(), 1u);
    // Only request 1's image is kept.
    EXPECT_EQ(images.begin()->first, 1);
}

TEST_F(PickerPreview, OneBackgroundJobWhoseImagesArriveLaterOnTheMainQueue) {
    sim.addWindow(*editor, {.title = "A", .frame = {0, 30, 1440, 900}});
    sim.addWindow(*editor, {.title = "B", .frame = {100, 100, 200, 100}});
    SimPickerPresenter presenter{platform};
    controller->pickerPresenter = &presenter;
    // Background jobs hand their results back 0.5 s after they run.
    sim.queue().setBackgroundDuration(0.5);
    sim.resetCalls();

    controller->showPicker();
    auto sheet = presenter.last();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sim.calls("capture"), 0);  // showPicker returned before any capture
    // Running the pending work performs the job's listing and its two captures.
    sim.queue().runPending();
    EXPECT_EQ(sim.calls("shareableWindows"), 1);
    EXPECT_EQ(sim.calls("capture"), 2);
    // The captures are done, but their images arrive only after the background duration has
    // passed.
    EXPECT_TRUE(sheet->previews.empty());  // the job has not handed its results back yet
    sim.queue().advance(0.5);
    ASSERT_EQ(sheet->previews.size(), 2u);
    // Tile 0 is "B" (front), taken at its own size; tile 1 is "A", scaled down.
    const auto& p = sheet->previews;
    // "B" at 200×100 fits the box and is taken at its own size; "A" at 1440×900 becomes 275×172.
    EXPECT_EQ((Size2{p.at(0).width, p.at(0).height}), (Size2{200, 100}));
    EXPECT_EQ((Size2{p.at(1).width, p.at(1).height}), (Size2{275, 172}));
}

TEST_F(PickerPreview, ASheetClosedBeforeTheCaptureEndsGetsNothingAndTheNextOpeningStartsAnew) {
    sim.addWindow(*editor, {.title = "A", .frame = {100, 100, 800, 600}});
    SimPickerPresenter presenter{platform};
    controller->pickerPresenter = &presenter;
    sim.queue().setBackgroundDuration(0.5);

    controller->showPicker();
    std::weak_ptr<SimPickerSheet> first = presenter.last();
    sim.queue().runPending();
    // The sheet is cancelled while the job is still running.
    first.lock()->cancel();
    sim.queue().advance(1);
    // Once the job has finished, the weak pointer has expired, which proves that neither the
    // controller nor the job kept the sheet.
    EXPECT_TRUE(first.expired());  // nothing kept it: not the controller, not the job

    controller->showPicker();
    auto second = presenter.last();
    sim.queue().advance(1);
    EXPECT_EQ(second->previews.size(), 1u);
    // The second opening starts its own job, so the total number of listings is 2.
    EXPECT_EQ(sim.calls("shareableWindows"), 2);
}

TEST_F(PickerPreview, WithoutAccessOrRequestsNoJobStarts) {
    SimPickerPresenter presenter{platform};
    controller->pickerPresenter = &presenter;
    const struct {
        bool granted;
        bool withWindow;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        sim.setScreenCaptureGranted(c.granted);
        std::optional<AXElement> w;
        if (c.withWindow)
            w = sim.addWindow(*editor, {.title = "A"});
        else
            editor->hide();  // a hidden application's tile has no window to show
        sim.resetCalls();
        controller->showPicker();
        auto sheet = presenter.last();
        ASSERT_NE(sheet, nullptr);
        sim.queue().advance(1);
        // No job starts, so the window listing is never called.
        EXPECT_EQ(sim.calls("shareableWindows"), 0) << c.granted;
        EXPECT_TRUE(sheet->previews.empty());
        // Clean up so the next case starts with no window and with the application visible.
        sheet->cancel();
        if (w)
            sim.closeWindow(*w);
        editor->unhide();
        sim.queue().advance(1);
    }
}

}  // namespace
}  // namespace nestora
