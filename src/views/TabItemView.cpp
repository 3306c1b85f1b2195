// Insets 4, 8, 4, 6 (top, left, bottom, right) and 5 between icon, title and release button,
// laid out by hand on every resize; only the title gives way when the tab bar runs short of
// room.
#include "views/TabItemView.h"

#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "views/SymbolButton.h"
#include "views/TextLabel.h"

namespace nestora {

namespace {
// Distances in logical pixels. The release button is a fixed 16 × 16 square at the right end.
constexpr int insetTop = 4;
constexpr int insetLeft = 8;
constexpr int insetBottom = 4;
constexpr int insetRight = 6;
constexpr int spacing = 5;
constexpr int releaseSide = 16;
}  // namespace

TabItemView::TabItemView(const QPixmap& icon, const QString& title, const QString& appName,
                         bool selected, QWidget* parent)
    : QWidget(parent), selected_(selected) {
    setAttribute(Qt::WA_Hover);
    // The tool tip shows "App — Title" unless the title is the app's name itself; both go through
    // plainToolTip, so markup-like titles show as text.
    setToolTip(
        style::plainToolTip(appName == title ? appName : appName + QStringLiteral(" — ") + title));

    icon_ = new QLabel(this);
    icon_->setFixedSize(iconSide, iconSide);
    icon_->setAlignment(Qt::AlignCenter);
    if (!icon.isNull()) {
        // Scaled down once, keeping its proportions, at the screen's pixel density.
        const qreal dpr = devicePixelRatioF();
        // At a ratio of 2 the icon is scaled to fit a square of twice iconSide device pixels.
        // Setting the ratio afterwards makes it draw at iconSide logical pixels, sharp rather than
        // upscaled.
        QPixmap scaled = icon.scaled(QSize(iconSide, iconSide) * dpr, Qt::KeepAspectRatio,
                                     Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(dpr);
        icon_->setPixmap(scaled);
    }

    title_ = new TextLabel(
        title, style::systemFont(12, selected ? style::Weight::Semibold : style::Weight::Regular),
        selected ? style::SemanticColor::Label : style::SemanticColor::SecondaryLabel, this);
    title_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // Presses on the icon and the title belong to the tab.
    icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The release button keeps its mouse events, so a click on it releases the tab without also
    // selecting it.
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);

    release_ = new SymbolButton(QStringLiteral("arrow.up.forward"), 10, style::Weight::Semibold,
                                style::SemanticColor::SecondaryLabel,
                                QStringLiteral("Release app from zezazizer"), this);
    release_->setFixedSize(releaseSide, releaseSide);
    release_->setToolTip(style::plainToolTip(QStringLiteral("Release this window — ") + appName +
                                             QStringLiteral(" keeps running")));
    QObject::connect(release_, &QAbstractButton::clicked, this, [this] {
        if (onRelease)
            onRelease();
    });

    // naturalWidth is capped at this value too, so layout and the widget agree on the widest a tab
    // can be.
    setMaximumWidth(maximumTabWidth);
}

QColor TabItemView::backgroundColor() const {
    // Selection wins over hover. No colour (an invalid QColor) means paintEvent draws nothing.
    if (selected_)
        return style::withAlpha(style::color(style::SemanticColor::ControlAccent, palette()), 0.28);
    if (hovering_)
        return style::withAlpha(style::color(style::SemanticColor::Label, palette()), 0.07);
    return {};
}

int TabItemView::compressedWidth() const {
    // Everything but the title: insets, icon, the two gaps and the release button, i.e. 40 +
    // iconSide.
    return insetLeft + iconSide + spacing + spacing + releaseSide + insetRight;
}

int TabItemView::naturalWidth() const {
    // With an empty title this equals compressedWidth; a long title is cut back to
    // maximumTabWidth.
    return std::min(maximumTabWidth, compressedWidth() + title_->naturalWidth());
}

QSize TabItemView::sizeHint() const {
    // The height fits the tallest of icon, release button and title, plus the top and bottom
    // insets.
    const int content = std::max({iconSide, releaseSide, title_->sizeHint().height()});
    return {naturalWidth(), insetTop + content + insetBottom};
}

void TabItemView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Icon and button keep their places at the ends; the title takes what is left between.
    const int centreY = height() / 2;
    icon_->setGeometry(insetLeft, centreY - iconSide / 2, iconSide, iconSide);
    const int releaseX = width() - insetRight - releaseSide;
    release_->setGeometry(releaseX, centreY - releaseSide / 2, releaseSide, releaseSide);
    const int titleX = insetLeft + iconSide + spacing;
    const int titleHeight = title_->sizeHint().height();
    // Because the title's width comes from what is left between icon and button, a tab squeezed to
    // its compressed width leaves the title at width 0.
    title_->setGeometry(titleX, centreY - titleHeight / 2, std::max(0, releaseX - spacing - titleX),
                        titleHeight);
}

void TabItemView::paintEvent(QPaintEvent*) {
    const QColor background = backgroundColor();
    if (!background.isValid())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    p.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
}

void TabItemView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    hovering_ = true;
    update();
}

void TabItemView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hovering_ = false;
    update();
}

void TabItemView::mousePressEvent(QMouseEvent* event) {
    // Other buttons go to QWidget as usual. The left button selects on press, not on release.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    if (onSelect)
        onSelect();
}

}  // namespace nestora
