// Modal alerts as QMessageBox: message, informative text, buttons in the given order.
#pragma once

#include "platform/Alerts.h"

class QWidget;

namespace nestora {

class QtAlerts : public Alerts {
  public:
    // Alerts are centred over parent when one is given (it must outlive this object).
    explicit QtAlerts(QWidget* parent = nullptr);

    // 1000 + the index of the clicked button. A box closed without a click (the window's close
    // button) answers as its "Cancel" button when it has one, otherwise as its first.
    int runModal(const AlertContent& alert) override;

  private:
    QWidget* parent_;
};

}  // namespace nestora
