// One tile of the picker: the application's icon (later the window's thumbnail) in a rounded box,
// the application's name and a line saying which window the tile stands for. A click picks it.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>

#include "picker/PickerEntry.h"

class QEnterEvent;
class QMouseEvent;

namespace nestora {

// One line of plain text that is shortened with an ellipsis instead of widening its container.
class TruncatingLabel : public QWidget {
  public:
    TruncatingLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent = nullptr);

    QString text() const { return text_; }
    // The text as it fits the current width.
    QString displayedText() const;
    Qt::TextElideMode elideMode() const { return mode_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString text_;
    Qt::TextElideMode mode_;
};

// The rounded box holding the icon, centred at its own small size, or the thumbnail, which fills
// the box but for a thin margin and keeps its proportions.
class PreviewBox : public QWidget {
  public:
    explicit PreviewBox(QWidget* parent = nullptr);

    void setIcon(const QImage& icon);
    void setThumbnail(const QImage& thumbnail);
    bool showsThumbnail() const { return !thumbnail_.isNull(); }
    // What is drawn: the thumbnail once there is one, the icon before.
    const QImage& image() const { return showsThumbnail() ? thumbnail_ : icon_; }
    // Where the image is drawn in the box.
    QRectF imageRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage icon_;
    QImage thumbnail_;
};

class PickerTileView : public QWidget {
  public:
    explicit PickerTileView(PickerEntry entry, QWidget* parent = nullptr);

    // Called on a mouse press; set by the sheet.
    std::function<void()> onPick;

    const PickerEntry& entry() const { return entry_; }
    bool hovering() const { return hovering_; }
    PreviewBox* previewBox() const { return previewBox_; }
    TruncatingLabel* nameLabel() const { return nameLabel_; }
    TruncatingLabel* detailLabel() const { return detailLabel_; }

    // Swaps the icon for the window's thumbnail, for good.
    void showPreview(const QImage& image);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    PickerEntry entry_;
    bool hovering_ = false;
    PreviewBox* previewBox_ = nullptr;
    TruncatingLabel* nameLabel_ = nullptr;
    TruncatingLabel* detailLabel_ = nullptr;
};

}  // namespace nestora
