// Layout is done by hand, like the window's, so the numbers are exact: 8 before the tabs, 4
// between tabs, 6 to the 22-point add button, 5 to the hint; on the right, 10 after the badge, 4
// to the 18-point help button, 6 to the exit button. Everything is centred vertically. When the
// tabs do not fit, their titles give way first, the widest tabs losing first.
//
// The two animations: the hint's width and opacity (0.15 s, ease-out) and the add button's nod
// (a 3.2 s keyframe cycle, repeated while the bar is empty). The nod pauses while the bar is not
// shown, so a hidden window does not keep a timer running.
#include "views/TabBarView.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPointF>
#include <QResizeEvent>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "diagnostics/Format.h"
#include "views/Style.h"
#include "views/SymbolButton.h"
#include "views/TabItemView.h"
#include "views/TextLabel.h"

namespace nestora {

namespace {

// Distances in logical pixels. relayout adds stackLeading, addGap, addSide and hintGap into the
// fixed part of the left run, so with no tabs and a closed hint the add button starts at x = 8 + 6
// = 14 and the hint at 14 + 22 + 5 = 41.
constexpr int stackLeading = 8;
constexpr int tabSpacing = 4;
constexpr int addGap = 6;
constexpr int addSide = 22;
constexpr int hintGap = 5;
// Kept free between the hint's right end and the leftmost visible button of the right-hand
// cluster.
constexpr int hintTrailingGap = 8;
constexpr int helpSide = 18;
constexpr int helpGap = 4;
constexpr int exitGap = 6;
// The exit button's height only; its width comes from setExitButtonVisible and is 0 while hidden.
constexpr int exitHeight = 22;
constexpr int badgeTrailing = 10;

const char* const addHintText = "Zezaziz a new app";

// One cubic segment from (0, 0) to the fixed end (1, 1), so the two control points alone shape the
// whole curve, as a CSS cubic-bezier timing function would.
QEasingCurve bezier(double x1, double y1, double x2, double y2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

}  // namespace

// Piecewise-linear interpolation between keyframes: the first time at or past progress picks the
// segment, and f is the fraction through it.
double TabBarView::nodLift(double progress) {
    static constexpr double times[] = {0, 0.08, 0.16, 0.22, 0.3, 1};
    static constexpr double values[] = {0, 2.5, 0, -1, 0, 0};
    for (std::size_t i = 1; i < std::size(times); ++i) {
        if (progress <= times[i]) {
            // For example, progress 0.04 falls in (0, 0.08], f = 0.5 and the lift is 0 + 2.5 × 0.5
            // = 1.25; progress 0.19 falls in (0.16, 0.22], f = 0.5 and the lift is −0.5.
            const double f = (progress - times[i - 1]) / (times[i] - times[i - 1]);
            return values[i - 1] + (values[i] - values[i - 1]) * std::clamp(f, 0.0, 1.0);
        }
    }
    // Only reached for progress above 1, which rests the symbol like the end of the cycle does.
    return 0;
}

namespace {

// Tab widths for the room there is: natural widths when they fit; otherwise a common cap that
// only the widest tabs reach, never below a tab's compressed width; with not even that much
// room, equal shares.
std::vector<int> fitTabs(const std::vector<int>& natural, const std::vector<int>& compressed,
                         int room) {
    // With no tabs there is nothing to size, and n also divides the room below, so it must not be
    // zero.
    const std::size_t n = natural.size();
    if (n == 0)
        return {};
    if (std::accumulate(natural.begin(), natural.end(), 0) <= room)
        return natural;
    // Even the compressed widths overflow here, so each tab gets room / n, and 0 when room is
    // negative (room 90 for two tabs gives 45 each).
    if (std::accumulate(compressed.begin(), compressed.end(), 0) > room)
        return std::vector<int>(n, std::max(0, room / static_cast<int>(n)));
    // The largest cap c with sum(max(compressed, min(natural, c))) <= room.
    int lo = 0;
    // A cap at the widest natural width changes nothing, so the search stays within 0 … hi.
    // total(0) is the compressed sum, already known to fit, so lo always holds a cap that fits.
    int hi = *std::max_element(natural.begin(), natural.end());
    const auto total = [&](int cap) {
        int sum = 0;
        for (std::size_t i = 0; i < n; ++i)
            sum += std::max(compressed[i], std::min(natural[i], cap));
        return sum;
    };
    // mid rounds up so that lo = mid always moves. E.g. natural {100, 200}, compressed {50, 50},
    // room 220: a cap of 120 gives 100 + 120 = 220, a cap of 121 gives 221, so the search ends at
    // 120.
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (total(mid) <= room)
            lo = mid;
        else
            hi = mid - 1;
    }
    // For that example the widths are {100, 120}: only the wider tab is cut.
    std::vector<int> widths(n);
    for (std::size_t i = 0; i < n; ++i)
        widths[i] = std::max(compressed[i], std::min(natural[i], lo));
    return widths;
}

}  // namespace

// A fixed-size widget whose only child is the label, which fills it.
VersionBadgeView::VersionBadgeView(const BundleInfo& bundleInfo, QWidget* parent)
    : QWidget(parent) {
    const QString version = versionString(bundleInfo);
    // The system font's digits are of equal width, which is all the badge needs of a
    // monospaced-digit font.
    label_ = new TextLabel(version, style::systemFont(10, style::Weight::Medium),
                           style::SemanticColor::TertiaryLabel, this);
    label_->setOverflow(TextLabel::Overflow::Clip);
    setToolTip(style::plainToolTip(QStringLiteral("Nestora ") + version));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString VersionBadgeView::versionString(const BundleInfo& bundleInfo) {
    const auto version = bundleInfo.objectForInfoDictionaryKey("CFBundleShortVersionString");
    // The version comes from the bundle's info dictionary; a missing key gives "v—".
    return QStringLiteral("v") + (version ? QString::fromStdString(*version) : QStringLiteral("—"));
}

QSize VersionBadgeView::sizeHint() const {
    return label_->sizeHint();
}

void VersionBadgeView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The label follows the badge's size, which relayout sets from sizeHint, so the label is shown
    // at its own size hint.
    label_->setGeometry(rect());
}

// The child widgets are parented to the bar, so Qt deletes them with it. The two animations drive
// layout: the hint's by relayout on every step, the nod's by the add button's lift alone.
TabBarView::TabBarView(TabBarEnvironment environment, QWidget* parent)
    : QWidget(parent), environment_(std::move(environment)) {
    addButton_ = new HoverButton(QStringLiteral("plus.circle"), 14, style::Weight::Medium,
                                 style::SemanticColor::SecondaryLabel,
                                 QStringLiteral("Zezaziz a running app"), this);
    addButton_->setObjectName(QStringLiteral("addButton"));
    // Hover is reported by the add button's own Enter/Leave events, not by the bar.
    addButton_->onHover = [this](bool hovering) { addHovered(hovering); };
    QObject::connect(addButton_, &QAbstractButton::clicked, this, [this] { addClicked(); });

    addHint_ = new TextLabel(QString::fromUtf8(addHintText), style::systemFont(11),
                             style::SemanticColor::SecondaryLabel, this);
    addHint_->setOverflow(TextLabel::Overflow::Clip);
    // The hint starts transparent; setHintVisible at the end of the constructor sets its real
    // width and opacity.
    addHint_->setOpacity(0);

    versionBadge_ = new VersionBadgeView(environment_.bundleInfo, this);

    exitButton_ = new SymbolButton(QStringLiteral("arrow.down.right.and.arrow.up.left"), 12,
                                   style::Weight::Semibold, style::SemanticColor::SecondaryLabel,
                                   QStringLiteral("Exit full screen"), this);
    exitButton_->setObjectName(QStringLiteral("exitFullScreenButton"));
    exitButton_->setToolTip(QStringLiteral("Exit full screen — back to the Nestora window"));
    // Hidden until setExitButtonVisible. Its geometry is still set in relayout, at width 0 until
    // then.
    exitButton_->setVisible(false);
    QObject::connect(exitButton_, &QAbstractButton::clicked, this, [this] {
        if (onExitFullScreen)
            onExitFullScreen();
    });

    helpButton_ =
        new SymbolButton(QStringLiteral("questionmark.circle"), 12, style::Weight::Regular,
                         style::SemanticColor::TertiaryLabel, QStringLiteral("Nestora Help"), this);
    helpButton_->setObjectName(QStringLiteral("helpButton"));
    helpButton_->setToolTip(
        QStringLiteral("Nestora Help — how it works, and where macOS draws the line"));
    QObject::connect(helpButton_, &QAbstractButton::clicked, this, [this] {
        if (onHelp)
            onHelp();
    });

    hintAnimation_ = new QVariantAnimation(this);
    hintAnimation_->setDuration(hintAnimationMilliseconds);
    hintAnimation_->setEasingCurve(bezier(0, 0, 0.58, 1));  // ease-out
    // The width and the opacity travel as one QPointF (x = width, y = opacity), so one animation
    // interpolates both and each step relayouts the bar with the new width.
    QObject::connect(hintAnimation_, &QVariantAnimation::valueChanged, this,
                     [this](const QVariant& value) {
                         const QPointF widthAndOpacity = value.toPointF();
                         shownHintWidth_ = widthAndOpacity.x();
                         addHint_->setOpacity(widthAndOpacity.y());
                         relayout();
                     });

    nodAnimation_ = new QVariantAnimation(this);
    nodAnimation_->setDuration(nodCycleMilliseconds);
    nodAnimation_->setStartValue(0.0);
    nodAnimation_->setEndValue(1.0);
    // A loop count of −1 repeats the cycle until updateNod stops it. The easing is applied to each
    // cycle's progress before nodLift maps it to a lift.
    nodAnimation_->setLoopCount(-1);
    nodAnimation_->setEasingCurve(bezier(0.42, 0, 0.58, 1));  // ease-in-ease-out
    QObject::connect(
        nodAnimation_, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { addButton_->setSymbolLift(nodLift(value.toDouble())); });

    // empty_ starts true, so a new bar opens its hint at once and starts nodding, just as an empty
    // setTabs would.
    setHintVisible(true, false);
    updateNod(true);
    relayout();
}

QSize TabBarView::sizeHint() const {
    return {600, barHeight};
}

void TabBarView::setTabs(const std::vector<TabBarEntry>& tabs, std::optional<int> selectedIndex) {
    // The old items go later, not now: this is usually called from inside one of their click
    // handlers.
    for (TabItemView* item : items_) {
        // Hiding them now takes them off screen at once, before deleteLater removes them; items_
        // is cleared so nothing here touches them again.
        item->hide();
        item->deleteLater();
    }
    items_.clear();
    const int count = static_cast<int>(tabs.size());
    // An out-of-range selection is dropped rather than kept, so selectedIndex() is either a valid
    // position or empty.
    selected_ = selectedIndex && *selectedIndex >= 0 && *selectedIndex < count ? selectedIndex
                                                                               : std::nullopt;

    for (int i = 0; i < count; ++i) {
        const TabBarEntry& entry = tabs[static_cast<std::size_t>(i)];
        // An empty name counts as absent; an empty window title falls back to that name, so a tab
        // never shows an empty title.
        const QString appName =
            entry.appName && !entry.appName->isEmpty() ? *entry.appName : QStringLiteral("App");
        const QString title = entry.windowTitle.isEmpty() ? appName : entry.windowTitle;
        auto* item = new TabItemView(entry.icon, title, appName, selected_ == i, this);
        // Each callback carries the tab's position at build time; the next setTabs rebuilds every
        // item, so a stale index cannot outlive its list.
        item->onSelect = [this, i] {
            if (onSelect)
                onSelect(i);
        };
        item->onRelease = [this, i] {
            if (onRelease)
                onRelease(i);
        };
        items_.push_back(item);
    }
    empty_ = items_.empty();
    relayout();
    // Shown only after relayout, so new items first appear at their final geometry.
    for (TabItemView* item : items_)
        item->show();

    // A bar that is not on screen has nothing to animate.
    const bool animated = isVisible();
    // The hint stays open while the bar is empty or the pointer is still over the add button.
    setHintVisible(empty_ || hoveringAdd_, animated);
    updateNod(empty_);
    update();
}

void TabBarView::setExitButtonVisible(bool visible, double width) {
    // The width is rounded and floored at 0; a width of 0 also makes relayout measure the hint's
    // limit from the help button instead.
    exitButtonWidth_ = std::max(0, static_cast<int>(std::lround(width)));
    exitButton_->setVisible(visible);
    relayout();
    update();
}

void TabBarView::setHintVisible(bool visible, bool animated) {
    hintWidth_ = visible ? addHint_->naturalWidth() : 0;
    const double opacity = visible ? 1.0 : 0.0;
    // Stopped first so that a running animation cannot overwrite the values set below.
    hintAnimation_->stop();
    if (!animated) {
        shownHintWidth_ = hintWidth_;
        addHint_->setOpacity(opacity);
        relayout();
        return;
    }
    // The animation starts from what is on screen now, not from the old target, so reversing
    // halfway through (a quick leave after an enter) carries on smoothly from there.
    hintAnimation_->setStartValue(QPointF(shownHintWidth_, addHint_->opacity()));
    hintAnimation_->setEndValue(QPointF(hintWidth_, opacity));
    hintAnimation_->start();
}

void TabBarView::addHovered(bool hovering) {
    hoveringAdd_ = hovering;
    setHintVisible(empty_ || hoveringAdd_, true);
}

void TabBarView::addClicked() {
    // Hover is cleared before onAdd runs, so after a click the hint stays open only while the bar
    // is empty.
    hoveringAdd_ = false;
    setHintVisible(empty_, true);
    if (onAdd)
        onAdd(addButton_);
}

void TabBarView::presentHoveredAdd() {
    hoveringAdd_ = true;
    // No animation, so the hint is fully open when this returns.
    setHintVisible(true, false);
}

bool TabBarView::reduceMotion() const {
    // An unset function counts as motion on.
    return environment_.reduceMotion && environment_.reduceMotion();
}

void TabBarView::updateNod(bool empty) {
    nodAnimation_->stop();
    // Stopping alone would leave the symbol wherever the last frame put it; the lift is reset so
    // it rests at 0.
    addButton_->setSymbolLift(0);
    if (!empty || reduceMotion())
        return;
    nodAnimation_->start();
    // Started and paused at once while hidden, so showEvent can resume it without knowing the
    // bar's state.
    if (!isVisible())
        nodAnimation_->pause();
}

bool TabBarView::isHintAnimating() const {
    return hintAnimation_->state() == QAbstractAnimation::Running;
}

bool TabBarView::isNodding() const {
    // A paused nod counts as nodding: it resumes when the bar is shown again.
    return nodAnimation_->state() != QAbstractAnimation::Stopped;
}

void TabBarView::logTabBarState() {
    if (!environment_.systemLog)
        return;
    environment_.systemLog->write(
        format("NESTORA [tabbar] empty=%d hintWidth=%.0f nod=%@ reduceMotion=%d", empty_,
               static_cast<double>(hintWidth_), isNodding() ? "on" : "off", reduceMotion()));
}

TabItemView* TabBarView::tabItem(int index) const {
    // Out-of-range indices, negative ones included, give null rather than reading past items_.
    if (index < 0 || index >= tabCount())
        return nullptr;
    return items_[static_cast<std::size_t>(index)];
}

SymbolButton* TabBarView::releaseButton(int index) const {
    TabItemView* item = tabItem(index);
    // Null when there is no tab at that position.
    return item ? item->releaseButton() : nullptr;
}

// The right-hand cluster is placed first, because its leftmost visible button sets the limit that
// the tabs and the hint must fit before.
void TabBarView::relayout() {
    const int w = width();
    const int h = height();
    const auto centred = [h](int itemHeight) { return (h - itemHeight) / 2; };

    // Right-hand cluster, from the trailing edge in.
    const QSize badge = versionBadge_->sizeHint();
    const int badgeX = w - badgeTrailing - badge.width();
    versionBadge_->setGeometry(badgeX, centred(badge.height()), badge.width(), badge.height());
    const int helpX = badgeX - helpGap - helpSide;
    helpButton_->setGeometry(helpX, centred(helpSide), helpSide, helpSide);
    // With the exit button hidden, this is the help button's x minus 6 and the geometry has width
    // 0.
    const int exitX = helpX - exitGap - exitButtonWidth_;
    exitButton_->setGeometry(exitX, centred(exitHeight), exitButtonWidth_, exitHeight);
    // The hint stops short of the help button, and of the exit button while that shows.
    const int limit = (exitButtonWidth_ > 0 ? exitX : helpX) - hintTrailingGap;

    // Left-hand run: tabs, add button, hint.
    const int hintShown = static_cast<int>(std::lround(shownHintWidth_));
    const int n = tabCount();
    std::vector<int> natural;
    std::vector<int> compressed;
    for (TabItemView* item : items_) {
        natural.push_back(item->naturalWidth());
        compressed.push_back(item->compressedWidth());
    }
    // For example, with a limit of 400, a closed hint and three tabs, fixed is 41 and room is 400
    // − 41 − 8 = 351 for the tabs themselves.
    const int fixed = stackLeading + addGap + addSide + hintGap + hintShown;
    const int room = limit - fixed - (n > 0 ? tabSpacing * (n - 1) : 0);
    const std::vector<int> widths = fitTabs(natural, compressed, room);
    int x = stackLeading;
    for (int i = 0; i < n; ++i) {
        TabItemView* item = items_[static_cast<std::size_t>(i)];
        const int itemHeight = item->sizeHint().height();
        const int itemWidth = widths[static_cast<std::size_t>(i)];
        item->setGeometry(x, centred(itemHeight), itemWidth, itemHeight);
        // No spacing after the last tab; the add button follows at addGap.
        x += itemWidth + (i + 1 < n ? tabSpacing : 0);
    }
    const int addX = x + addGap;
    addButton_->setGeometry(addX, centred(addSide), addSide, addSide);
    const int hintX = addX + addSide + hintGap;
    const int hintHeight = addHint_->sizeHint().height();
    // The hint is cut at the limit rather than pushing into the right-hand cluster, and gets width
    // 0 when the add button is already past it.
    addHint_->setGeometry(hintX, centred(hintHeight),
                          std::clamp(hintShown, 0, std::max(0, limit - hintX)), hintHeight);
}

void TabBarView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void TabBarView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only a nod that hideEvent or updateNod paused is resumed; a stopped one (tabs present or
    // reduced motion) stays stopped.
    if (nodAnimation_->state() == QAbstractAnimation::Paused)
        nodAnimation_->resume();
}

void TabBarView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Pausing keeps the point in the cycle, so the nod resumes where it left off.
    if (nodAnimation_->state() == QAbstractAnimation::Running)
        nodAnimation_->pause();
}

void TabBarView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The bar is opaque. The 1-pixel separator is painted over the bottom row of the background.
    p.fillRect(rect(), style::color(style::SemanticColor::WindowBackground, palette()));
    // The separator along the bottom edge.
    p.fillRect(QRect(0, height() - 1, width(), 1),
               style::color(style::SemanticColor::Separator, palette()));
}

}  // namespace nestora
