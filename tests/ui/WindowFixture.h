// A shown zezazizer window with every event recorded as a line of text.
#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "views/QtZezazizerWindow.h"

namespace nestora::uitest {

// Each test gets a fresh window whose events append text lines to log, so tests assert on what was
// reported and how often.
class WindowFixture : public ::testing::Test {
  protected:
    void SetUp() override { build({}); }

    void build(QtZezazizerWindowHooks hooks) {
        // The previous window is destroyed before the new one is built, so at most one exists at
        // any moment.
        window.reset();
        window = std::make_unique<QtZezazizerWindow>(std::move(hooks));
        // Events are installed after construction, so anything the constructor itself triggers is
        // not recorded.
        window->setEvents(recordingEvents());
    }

    void showAndWait() {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget()));
    }

    // Shown, with what showing it reported already delivered and forgotten.
    void showAndForget() {
        showAndWait();
        // Events posted while showing (such as move and resize) are delivered first, so clearing
        // the log afterwards really forgets them.
        drainPosted();
        log.clear();
    }

    HostWindowEvents recordingEvents() {
        HostWindowEvents e;
        e.onMove = [this] { record("move"); };
        e.onResize = [this] { record("resize"); };
        e.onEndLiveResize = [this] { record("endLiveResize"); };
        e.onBecomeKey = [this] { record("becomeKey"); };
        e.onToggleFullScreen = [this] { record("toggleFullScreen"); };
        e.onCancel = [this] { record("cancel"); };
        // Indexed events append their index, e.g. selecting tab 2 records "select 2".
        e.onSelect = [this](int i) { record("select " + std::to_string(i)); };
        e.onRelease = [this](int i) { record("release " + std::to_string(i)); };
        e.onAdd = [this] { record("add"); };
        e.onExitFullScreen = [this] { record("exitFullScreen"); };
        e.onPickWindow = [this](Point p) {
            // The casts truncate toward zero, so a pick at (12.7, 40.2) records "pick 12,40".
            record("pick " + std::to_string(static_cast<int>(p.x)) + "," +
                   std::to_string(static_cast<int>(p.y)));
        };
        e.onClose = [this] { record("close"); };
        return e;
    }

    void record(std::string line) { log.push_back(std::move(line)); }
    bool logged(const std::string& line) const {
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    // Counts exact whole-line matches, unlike logged, which only reports presence.
    int count(const std::string& line) const {
        return static_cast<int>(std::count(log.begin(), log.end(), line));
    }

    QWidget* widget() const { return window->widget(); }
    // The primary screen's geometry. It need not start at the origin, so tests can offset
    // positions from it.
    static QRect primary() { return QGuiApplication::primaryScreen()->geometry(); }

    std::unique_ptr<QtZezazizerWindow> window;
    std::vector<std::string> log;
};

}  // namespace nestora::uitest
