// Modal alerts: the response names the clicked button by position, and texts are never markup.
#include "platform/qt/QtAlerts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

namespace nestora {
namespace {

// Runs `act` on the alert once it is up (polling, bounded), then lets runModal return.
int runWith(const AlertContent& setup, std::function<void(QMessageBox&)> act) {
    // The timer fires inside runModal's own event loop, checking every 10 ms for an active modal
    // box. After 300 failed checks, about three seconds, it stops.
    QtAlerts alerts;
    QTimer poll;
    int attempts = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box) {
            poll.stop();
            act(*box);
        } else if (++attempts > 300) {
            poll.stop();  // give up; the test fails on the missing click
        }
    });
    poll.start(10);
    // runModal blocks until act closes the box, then returns the response.
    return alerts.runModal(setup);
}

QAbstractButton* buttonTitled(QMessageBox& box, const QString& text) {
    for (QAbstractButton* b : box.buttons()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

TEST(QtAlerts, AnswersWithThePositionOfTheClickedButton) {
    // Responses count from 1000 by button position, so the second button answers 1001 and the
    // third 1002. An empty list still shows one OK button, which answers 1000. A literal ampersand
    // appears doubled in the button text because Qt reads a single one as a shortcut marker.
    const struct {
        std::vector<std::string> buttons;
        QString click;  // as shown on the button
        int response;
    } cases[] = {
        {{"Open Settings", "Cancel"}, "Open Settings", 1000},
        {{"Open Settings", "Cancel"}, "Cancel", 1001},
        {{"One", "Two", "Three"}, "Three", 1002},
        {{}, "OK", 1000},
        {{"Save & Quit", "Cancel"}, "Save && Quit", 1000},
    };
    for (const auto& c : cases) {
        int shown = -1;
        const int response = runWith({"Message", "Details", c.buttons}, [&](QMessageBox& box) {
            shown = static_cast<int>(box.buttons().size());
            if (auto* b = buttonTitled(box, c.click))
                b->click();
            else
                box.done(0);
        });
        EXPECT_EQ(response, c.response) << c.click.toStdString();
        EXPECT_EQ(shown, c.buttons.empty() ? 1 : static_cast<int>(c.buttons.size()));
    }
}

TEST(QtAlerts, EscapeAnswersAsCancel) {
    const int response = runWith({"Message", "", {"Adopt", "Cancel"}},
                                 [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    // Escape answers as the second button, which is Cancel here.
    EXPECT_EQ(response, 1001);
}

TEST(QtAlerts, TextsArePlainText) {
    Qt::TextFormat messageFormat = Qt::AutoText;
    Qt::TextFormat infoFormat = Qt::AutoText;
    QString infoText;
    runWith({"<b>Title</b> & more", "Window \"<i>x</i>\"\n\nSecond paragraph", {}},
            [&](QMessageBox& box) {
                messageFormat = box.textFormat();
                // If this label is not found, infoFormat stays AutoText and the check below fails.
                if (auto* info = box.findChild<QLabel*>("qt_msgbox_informativelabel")) {
                    infoFormat = info->textFormat();
                    infoText = info->text();
                }
                box.buttons().front()->click();
            });
    EXPECT_EQ(messageFormat, Qt::PlainText);
    EXPECT_EQ(infoFormat, Qt::PlainText);
    EXPECT_EQ(infoText, QString("Window \"<i>x</i>\"\n\nSecond paragraph"));
}

}  // namespace
}  // namespace nestora
