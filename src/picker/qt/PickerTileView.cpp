// Tiles of the picker. Sizes are the layout's points, which here are logical pixels; font sizes are
// given in pixels too, so that the texts keep their proportion to the fixed 168-pixel tiles
// whatever the screen's dots per inch.
#include "picker/qt/PickerTileView.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>

#include "picker/PickerTexts.h"
#include "views/QtImage.h"

namespace nestora {

namespace {

// Starts from the application font, so the family and other attributes follow the platform; only
// the pixel size and weight are changed.
QFont fontOfSize(int pixels, QFont::Weight weight = QFont::Normal) {
    QFont f = QApplication::font();
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

// c is taken by value, so the caller's colour keeps its own alpha.
QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

// The application's own icon is used only when it converts to a non-null image. Otherwise the
// style's desktop icon is rendered as a square of iconSize.
QImage iconOf(const PickerEntry& entry) {
    if (entry.app) {
        if (auto icon = entry.app->icon()) {
            QImage image = toQImage(*icon);
            if (!image.isNull())
                return image;
        }
    }
    // An application without an icon of its own still gets a recognisable picture.
    const int side = pickerlayout::iconSize;
    return QApplication::style()->standardIcon(QStyle::SP_DesktopIcon).pixmap(side, side).toImage();
}

}  // namespace

// --- TruncatingLabel ---

TruncatingLabel::TruncatingLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent)
    : QWidget(parent), text_(text), mode_(mode) {
    // Long texts shorten instead of widening the tile.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

// Elided on each call from the current width, so a resize re-shortens the text without any stored
// state.
QString TruncatingLabel::displayedText() const {
    return fontMetrics().elidedText(text_, mode_, width());
}

// The hint asks for the full text's width, but the Ignored horizontal policy makes the layout
// disregard it. The label takes whatever width the tile gives.
QSize TruncatingLabel::sizeHint() const {
    const QFontMetrics fm = fontMetrics();
    return {fm.horizontalAdvance(text_), fm.height()};
}

QSize TruncatingLabel::minimumSizeHint() const {
    // A zero minimum width lets the label shrink all the way, while its height stays one line of
    // the font.
    return {0, fontMetrics().height()};
}

void TruncatingLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    // Drawn as plain text: a window's title is never markup and never a mnemonic.
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, displayedText());
}

// --- PreviewBox ---

PreviewBox::PreviewBox(QWidget* parent) : QWidget(parent) {
    // 144 × 86 points, whatever the image. The icon or thumbnail is fitted inside by imageRect.
    setFixedSize(pickerlayout::previewBoxWidth, pickerlayout::previewBoxHeight);
}

void PreviewBox::setIcon(const QImage& icon) {
    icon_ = icon;
    // update only schedules a repaint; paintEvent reads the new image through image().
    update();
}

void PreviewBox::setThumbnail(const QImage& thumbnail) {
    thumbnail_ = thumbnail;
    update();
}

QRectF PreviewBox::imageRect() const {
    const QImage& img = image();
    if (!showsThumbnail()) {
        // The icon is centred at 52 points: (144 − 52) / 2 = 46 and (86 − 52) / 2 = 17, giving the
        // rect (46, 17, 52, 52).
        const double side = pickerlayout::iconSize;
        return {(width() - side) / 2.0, (height() - side) / 2.0, side, side};
    }
    const double inset = pickerlayout::thumbnailInset;
    const QRectF area = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (img.isNull() || img.width() <= 0 || img.height() <= 0)
        return area;
    // Scaled up or down to fit, keeping the window's proportions.
    const double scale = std::min(area.width() / img.width(), area.height() / img.height());
    const double w = img.width() * scale;
    const double h = img.height() * scale;
    return {area.center().x() - w / 2, area.center().y() - h / 2, w, h};
}

void PreviewBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The half-point inset puts the 1-point pen on pixel centres, so the border stays crisp and is
    // not clipped at the widget's edges.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.fillPath(box, palette().color(QPalette::Base));
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    p.drawPath(box);
    const QImage& img = image();
    // With neither an icon nor a thumbnail, only the empty rounded box is drawn.
    if (!img.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(imageRect(), img);
    }
}

// --- PickerTileView ---

PickerTileView::PickerTileView(PickerEntry entry, QWidget* parent)
    : QWidget(parent), entry_(std::move(entry)) {
    setFixedSize(pickerlayout::tileWidth, pickerlayout::tileHeight);
    setToolTip(QString::fromStdString(tileToolTip(entry_)));

    previewBox_ = new PreviewBox(this);
    // The tile starts with the icon; a thumbnail can only replace it later through showPreview.
    previewBox_->setIcon(iconOf(entry_));

    // The name drops its end, while the detail line elides in the middle, so both the start and
    // the end of a long window title stay readable.
    nameLabel_ =
        new TruncatingLabel(QString::fromStdString(tileName(entry_)), Qt::ElideRight, this);
    nameLabel_->setFont(fontOfSize(12, QFont::DemiBold));

    detailLabel_ =
        new TruncatingLabel(QString::fromStdString(tileDetailText(entry_)), Qt::ElideMiddle, this);
    detailLabel_->setFont(fontOfSize(10));
    // The label's own palette is copied, so only its WindowText role changes, to 55% of the
    // inherited text colour.
    QPalette detailPalette = detailLabel_->palette();
    detailPalette.setColor(QPalette::WindowText,
                           withAlpha(detailPalette.color(QPalette::WindowText), 0.55));
    detailLabel_->setPalette(detailPalette);

    // Margins of 8 and spacing of 4 around a centred preview box. The final stretch takes the
    // spare height, so the box and labels stay at the top.
    auto* stack = new QVBoxLayout(this);
    const int inset = pickerlayout::tileInset;
    stack->setContentsMargins(inset, inset, inset, inset);
    stack->setSpacing(pickerlayout::tileStackSpacing);
    stack->addWidget(previewBox_, 0, Qt::AlignHCenter);
    stack->addWidget(nameLabel_);
    stack->addWidget(detailLabel_);
    stack->addStretch(1);
}

void PickerTileView::showPreview(const QImage& image) {
    // A null image is ignored, so a failed capture keeps the icon rather than blanking the box.
    if (image.isNull())
        return;
    previewBox_->setThumbnail(image);
}

void PickerTileView::paintEvent(QPaintEvent* /*event*/) {
    // Without hover the tile draws nothing itself; its child widgets paint the content.
    if (!hovering_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(shape, withAlpha(palette().color(QPalette::Highlight), 0.18));
}

void PickerTileView::enterEvent(QEnterEvent* event) {
    // update is needed because the hover background exists only in paintEvent, which reads
    // hovering_.
    hovering_ = true;
    update();
    QWidget::enterEvent(event);
}

void PickerTileView::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QWidget::leaveEvent(event);
}

void PickerTileView::mousePressEvent(QMouseEvent* event) {
    // Other buttons go to the base class and never pick.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    event->accept();
    // A copy: picking ends the sheet, which may let go of this tile's callback.
    if (auto pick = onPick)
        pick();
}

}  // namespace nestora
