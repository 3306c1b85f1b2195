// Opening the picker from the controller and what a pick leads to, through the recording picker
// seam; and the footer's request for screen-capture access.
#include <gtest/gtest.h>

#include "picker/PreviewAccess.h"
#include "support/ControllerFixture.h"
#include "support/SimPickerPresenter.h"

namespace nestora {
namespace {

// Adds a SimPickerPresenter on top of ControllerFixture and gives it to the controller, so each
// sheet that showPicker opens can be read back from the presenter and driven by the test.
class PickerRequest : public ControllerFixture {
  protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        // The presenter needs the fixture's platform and host, so it is built after the base
        // SetUp, and it has to be set on the controller before any test calls showPicker.
        presenter = std::make_unique<SimPickerPresenter>(platform, host);
        controller->pickerPresenter = presenter.get();
    }

    // Returns the sheet the presenter recorded last; when showPicker opened nothing this may be
    // null, which is why tests assert on it before use.
    std::shared_ptr<SimPickerSheet> open() {
        controller->showPicker();
        return presenter->last();
    }

    // The controller holds only a raw pointer to this presenter; ownership stays with the fixture.
    std::unique_ptr<SimPickerPresenter> presenter;
};

// With accessibility trust withdrawn, showPicker stops before reaching the presenter: no opening
// is counted, no sheet is stored, and exactly one alert names the missing permission.
TEST_F(PickerRequest, WithoutTrustThePickerDoesNotOpen) {
    sim.addWindow(sim.addApp({.name = "Editor"}), {.title = "Doc"});
    sim.setTrusted(false);
    controller->showPicker();
    EXPECT_EQ(presenter->openings(), 0);
    EXPECT_EQ(controller->pickerSheet, nullptr);
    ASSERT_EQ(sim.alertsShown().size(), 1u);
    EXPECT_EQ(sim.alertsShown()[0].message, "Accessibility permission required");
}

// Follows one sheet from start to end: one entry for the one window, previews loaded once, the
// sheet attached to the host, a second showPicker ignored, and a cancel that clears pickerSheet
// and detaches the sheet without adopting anything.
TEST_F(PickerRequest, OpensOneSheetWithTheEntriesAndForgetsItWhenItEnds) {
    SimApp& editor = sim.addApp({.name = "Editor"});
    sim.addWindow(editor, {.title = "Doc"});
    auto sheet = open();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->entries.size(), 1u);
    EXPECT_EQ(sheet->entries[0].windowTitle, "Doc");
    EXPECT_EQ(controller->pickerSheet, sheet);
    EXPECT_EQ(sheet->loadPreviewsCalls, 1);
    EXPECT_TRUE(host->hasAttachedSheet());

    // While it is up, asking again changes nothing.
    controller->showPicker();
    EXPECT_EQ(presenter->openings(), 1);

    sheet->cancel();
    EXPECT_EQ(controller->pickerSheet, nullptr);
    EXPECT_TRUE(controller->tabs.empty());
    EXPECT_FALSE(host->hasAttachedSheet());

    // Every opening builds new entries and a new sheet.
    sim.addWindow(editor, {.title = "Notes", .frame = {200, 200, 600, 400}});
    auto again = open();
    ASSERT_NE(again, sheet);
    EXPECT_EQ(presenter->openings(), 2);
    // Two entries, Doc and Notes, and Notes was added only after the first sheet had ended.
    EXPECT_EQ(again->entries.size(), 2u);
}

// Picking entry 0 adopts exactly that window as the only tab, clears pickerSheet and detaches the
// sheet.
TEST_F(PickerRequest, PickingAWindowAdoptsIt) {
    SimApp& editor = sim.addApp({.name = "Editor"});
    AXElement doc = sim.addWindow(editor, {.title = "Doc"});
    auto sheet = open();
    sheet->pick(0);
    EXPECT_EQ(controller->pickerSheet, nullptr);
    ASSERT_EQ(controller->tabs.size(), 1u);
    EXPECT_EQ(controller->tabs[0]->axWindow, doc);
    EXPECT_FALSE(host->hasAttachedSheet());

    // A second click on the ended sheet hands nothing over.
    sheet->pick(0);
    EXPECT_EQ(controller->tabs.size(), 1u);
}

// A hidden application appears as a single hidden-app entry; picking it unhides the app right away
// but adopts a window only after a delay, taking a window the app has at that later time.
TEST_F(PickerRequest, PickingAHiddenApplicationRevealsItAndAdoptsLater) {
    SimApp& notes = sim.addApp({.name = "Notes", .hidden = true});
    auto sheet = open();
    ASSERT_EQ(sheet->entries.size(), 1u);
    ASSERT_TRUE(sheet->entries[0].isHiddenApp());
    // A window it opened in the background since the picker opened.
    AXElement later = sim.addWindow(notes, {.title = "Later"});

    sheet->pick(0);
    EXPECT_FALSE(notes.isHidden());
    // At 0.39 s there is still no tab; the extra 0.02 s takes the clock past the adoption delay.
    sim.queue().advance(0.39);
    EXPECT_TRUE(controller->tabs.empty());
    sim.queue().advance(0.02);
    ASSERT_EQ(controller->tabs.size(), 1u);
    EXPECT_EQ(controller->tabs[0]->axWindow, later);
}

// Builds its own world instead of using the fixture, so the test holds the only strong reference
// to the controller.
TEST(PickerRequestLifetime, APickAfterTheControllerIsGoneDoesNothing) {
    SimDesktop sim;
    Platform platform = sim.platform();
    DebugLog log{sim.defaults(), sim};
    SimPickerPresenter presenter{platform};
    sim.addWindow(sim.addApp({.name = "Editor"}), {.title = "Doc"});
    auto controller = ZezazizerWindowController::create(platform, log, sim.createHostWindow());
    controller->pickerPresenter = &presenter;
    controller->showPicker();
    auto sheet = presenter.last();
    ASSERT_NE(sheet, nullptr);

    // The open sheet must not keep the controller alive.
    std::weak_ptr<ZezazizerWindowController> weak = controller;
    controller.reset();
    // The weak pointer has expired even though the sheet is still alive.
    EXPECT_TRUE(weak.expired());
    // Cleared here so the counts below record only what the late pick sets off.
    sim.resetCalls();
    sheet->pick(0);
    // One full second covers any deferred adoption the pick might have scheduled.
    sim.queue().advance(1);
    EXPECT_EQ(sim.calls("isProcessTrusted"), 0);  // no adopt request was made
    EXPECT_EQ(sim.axWrites().size(), 0u);
}

// Rows give whether the question was asked before and whether access is granted; only a repeated
// request that is still refused opens the settings URL, while every row marks the flag as asked,
// requests capture access once and shows the same one-button alert.
TEST(PickerEnablePreviews, AsksThenExplainsAndOpensSettingsOnARepeatedRefusal) {
    const struct {
        bool askedBefore;
        bool granted;
        bool opensSettings;
    } cases[] = {
        {false, false, false},
        {true, false, true},
        {true, true, false},
        {false, true, false},
    };
    for (const auto& c : cases) {
        // A fresh SimDesktop for each row, so defaults, call counts, opened URLs and alerts never
        // carry over from one row to the next.
        SimDesktop sim;
        if (c.askedBefore)
            sim.defaults().setBool("NestoraScreenRecordingAsked", true);
        sim.setScreenCaptureGranted(c.granted);
        // The same sim is passed for all four collaborators that enablePreviews takes.
        enablePreviews(sim.defaults(), sim, sim, sim);

        EXPECT_TRUE(sim.defaults().boolForKey("NestoraScreenRecordingAsked"));
        EXPECT_EQ(sim.calls("screenCaptureRequest"), 1);
        const std::vector<std::string> settings{
            "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture"};
        EXPECT_EQ(sim.openedURLs(), c.opensSettings ? settings : std::vector<std::string>{})
            << c.askedBefore << c.granted;
        ASSERT_EQ(sim.alertsShown().size(), 1u);
        const AlertContent& alert = sim.alertsShown()[0];
        EXPECT_EQ(alert.message, "Screen Recording access");
        // The text is the same whether or not access was granted, because the grant only takes
        // effect after a relaunch.
        EXPECT_EQ(alert.informativeText,
                  "If you granted access, quit and reopen Nestora \u2014 macOS only applies a new "
                  "Screen Recording grant on the next launch.\n\nNestora uses it for one thing: "
                  "drawing a thumbnail of each window in this picker. Nothing is recorded, stored "
                  "or sent.");
        EXPECT_EQ(alert.buttons, std::vector<std::string>{"OK"});
    }
}

}  // namespace
}  // namespace nestora
