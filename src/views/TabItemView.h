// One tab of the tab bar: the window's application icon, its title and a small release button
// on a rounded background that shows selection and hover. A click anywhere on the tab but the
// release button selects it. The tab bar builds fresh items on every change, so an item's
// selection is fixed; only hover changes, and each change repaints the background.
//
// Hover is tracked with Qt's Enter and Leave events (no mouse tracking is needed: only entry
// and exit matter). On X11 they come from the server's crossing events, which are sent whichever
// application is active, so the highlight follows the pointer while another application is in
// front. Moving onto the release button keeps the tab hovered: a child is inside its parent.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>

#include "views/Style.h"

class QLabel;

namespace nestora {

class SymbolButton;
class TextLabel;

class TabItemView : public QWidget {
  public:
    static constexpr int maximumTabWidth = 220;
    static constexpr int iconSide = 16;
    static constexpr int cornerRadius = 6;

    // `icon` may be null (an empty icon slot is kept). The title is shown as given.
    TabItemView(const QPixmap& icon, const QString& title, const QString& appName, bool selected,
                QWidget* parent);

    std::function<void()> onSelect;
    std::function<void()> onRelease;

    bool isSelected() const { return selected_; }
    bool isHovering() const { return hovering_; }
    // The background the current state paints: accent when selected, a faint wash under the
    // pointer, none otherwise (an invalid colour).
    QColor backgroundColor() const;
    // Width with room to spare: the whole title, at most maximumTabWidth.
    int naturalWidth() const;
    // Width with the title given up entirely.
    int compressedWidth() const;

    QLabel* iconView() const { return icon_; }
    TextLabel* titleLabel() const { return title_; }
    SymbolButton* releaseButton() const { return release_; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    bool selected_;
    bool hovering_ = false;
    QLabel* icon_ = nullptr;
    TextLabel* title_ = nullptr;
    SymbolButton* release_ = nullptr;
};

}  // namespace nestora
