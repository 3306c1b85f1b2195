// A zezazizer controller on the simulated desktop, for tests that drive the controller the way
// the user and other applications would.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "diagnostics/DebugLog.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimHostWindow.h"
#include "zezazizer/ZezazizerWindowController.h"

namespace nestora {

class ControllerFixture : public ::testing::Test {
  protected:
    void SetUp() override { makeController(); }

    void makeController() {
        auto window = sim.createHostWindow();
        host = window.get();
        controller = ZezazizerWindowController::create(platform, log, std::move(window));
        controller->showWindow();
        sim.queue().runPending();
    }

    // A window adopted through the adopt request, as a pick would.
    AXElement adoptNew(SimApp& app, WindowSetup setup = {}) {
        AXElement w = sim.addWindow(app, std::move(setup));
        controller->adoptWindow(app.ref(), w);
        return w;
    }

    Rect contentAX() { return controller->contentRectInAXSpace().value(); }
    Rect frameOf(const AXElement& w) { return sim.window(w).frame; }

    int logLinesStartingWith(const std::string& prefix) const;

    SimDesktop sim;
    Platform platform = sim.platform();
    DebugLog log{sim.defaults(), sim};
    SimHostWindow* host = nullptr;
    std::shared_ptr<ZezazizerWindowController> controller;
};

}  // namespace nestora
