// Texts are set as plain text: an alert quotes window titles, which must not be read as markup.
#include "platform/qt/QtAlerts.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace nestora {

QtAlerts::QtAlerts(QWidget* parent) : parent_(parent) {}

int QtAlerts::runModal(const AlertContent& alert) {
    QMessageBox box(parent_);
    box.setIcon(QMessageBox::Warning);
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(alert.message));
    box.setInformativeText(QString::fromStdString(alert.informativeText));
    // QMessageBox leaves the informative label on automatic format detection.
    if (auto* info = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        info->setTextFormat(Qt::PlainText);

    std::vector<std::string> titles = alert.buttons;
    if (titles.empty())
        titles.push_back("OK");
    std::vector<QPushButton*> buttons;
    int cancelIndex = -1;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        QString text = QString::fromStdString(titles[i]);
        // One role for all keeps the buttons in the order given.
        auto* button = box.addButton(text.replace(QLatin1Char('&'), QStringLiteral("&&")),
                                     QMessageBox::ActionRole);
        buttons.push_back(button);
        if (cancelIndex < 0 && titles[i] == "Cancel")
            cancelIndex = static_cast<int>(i);
    }
    box.setDefaultButton(buttons.front());
    // Escape answers like the "Cancel" button, as on the platform the alerts were designed for;
    // without one it does nothing.
    if (cancelIndex >= 0)
        box.setEscapeButton(buttons[static_cast<std::size_t>(cancelIndex)]);

    box.exec();
    const auto* clicked = box.clickedButton();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] == clicked)
            return alertFirstButtonReturn + static_cast<int>(i);
    }
    return alertFirstButtonReturn + (cancelIndex >= 0 ? cancelIndex : 0);
}

}  // namespace nestora
