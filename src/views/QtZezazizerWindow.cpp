// The zezazizer window on Qt. Layout is done by hand in resize events so that the content area's
// rectangle is right the moment a resize is reported, before any layout pass would run.
//
// Two requests of the window manager are turned into the program's own behaviour instead of
// Qt's: maximizing becomes zoom (the standard frame the controller picks, toggling back to the
// previous frame), and a full-screen request becomes the zezazizer's own full-screen mode.
#include "views/QtZezazizerWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMoveEvent>
#include <QPixmap>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "platform/qt/QtScreenSpace.h"
#include "views/ContentAreaView.h"
#include "views/QtImage.h"
#include "views/TabBarView.h"
#include "windowcontrol/Geometry.h"

namespace nestora {

class ZezazizerWidget : public QWidget {
  public:
    explicit ZezazizerWidget(QtZezazizerWindow& owner) : owner_(owner) {}

  protected:
    void moveEvent(QMoveEvent* event) override {
        QWidget::moveEvent(event);
        owner_.widgetMoved();
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        owner_.widgetResized(*event);
    }
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::WindowStateChange)
            owner_.widgetStateChanged(
                static_cast<int>(static_cast<QWindowStateChangeEvent*>(event)->oldState()));
        else if (event->type() == QEvent::ActivationChange && isActiveWindow())
            owner_.widgetActivated();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (owner_.widgetKeyPressed(event->key()))
            event->accept();
        else
            QWidget::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        owner_.widgetClosed();
    }

  private:
    QtZezazizerWindow& owner_;
};

Rect constrainFrameToScreen(const Rect& frame, const Screen& screen) {
    // The top edge stays where it is unless it is above the visible frame; a frame that is too
    // tall loses the difference at its bottom.
    const Rect& visible = screen.visibleFrame;
    Rect r = frame;
    r.height = std::min(frame.height, visible.height);
    r.y = std::min(frame.maxY(), visible.maxY()) - r.height;
    return r;
}

QtZezazizerWindow::QtZezazizerWindow(QtZezazizerWindowHooks hooks, QtZezazizerWindowContext context)
    : hooks_(std::move(hooks)) {
    widget_ = new ZezazizerWidget(*this);
    widget_->setWindowTitle(QString::fromUtf8(hostwindow::title));
    widget_->setMinimumSize(static_cast<int>(hostwindow::minimumWidth),
                            static_cast<int>(hostwindow::minimumHeight));
    widget_->setFocusPolicy(Qt::StrongFocus);

    tabBar_ = new TabBarView(
        {std::move(context.bundleInfo), std::move(context.reduceMotion), context.systemLog},
        widget_);
    contentArea_ = new ContentAreaView(widget_);
    tabBar_->onSelect = [this](int index) {
        if (events_.onSelect)
            events_.onSelect(index);
    };
    tabBar_->onRelease = [this](int index) {
        if (events_.onRelease)
            events_.onRelease(index);
    };
    tabBar_->onAdd = [this](QWidget*) {
        if (events_.onAdd)
            events_.onAdd();
    };
    tabBar_->onExitFullScreen = [this] {
        if (events_.onExitFullScreen)
            events_.onExitFullScreen();
    };
    tabBar_->onHelp = std::move(context.showGuide);
    contentArea_->onPickWindow = [this](Point p) {
        if (events_.onPickWindow)
            events_.onPickWindow(p);
    };

    liveResizeTimer_ = new QTimer(widget_);
    liveResizeTimer_->setSingleShot(true);
    liveResizeTimer_->setInterval(liveResizeQuietMilliseconds);
    QObject::connect(liveResizeTimer_, &QTimer::timeout, widget_, [this] {
        if (events_.onEndLiveResize)
            events_.onEndLiveResize();
    });

    // Content size and centring. A new window belongs to the primary screen (Qt would pick the
    // screen under its unset position, (0, 0)). The frame's decorations are not known before the
    // window manager has framed the window, so the content is centred in the available area.
    const QSize content(static_cast<int>(hostwindow::initialContentWidth),
                        static_cast<int>(hostwindow::initialContentHeight));
    QRect geometry(QPoint(0, 0), content);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        geometry.moveCenter(s->availableGeometry().center());
    widget_->setGeometry(geometry);
    relayout();
}

QtZezazizerWindow::~QtZezazizerWindow() {
    // Nothing reaches the controller while the widget is torn down.
    events_ = {};
    delete widget_;
}

QWidget* QtZezazizerWindow::widget() const {
    return widget_;
}

void QtZezazizerWindow::setEvents(HostWindowEvents events) {
    events_ = std::move(events);
}

Rect QtZezazizerWindow::qtFrame() const {
    const auto primary = qtspace::primaryGeometry();
    if (!primary)
        return {};
    return qtspace::appKitFromQt(QRectF(widget_->frameGeometry()), *primary);
}

QMargins QtZezazizerWindow::decorations() const {
    // The window manager's own word when it is known: right after the decorations changed, Qt's
    // frame geometry still has the old ones (none at all while the window is mapped again).
    const auto number = static_cast<std::uint32_t>(widget_->internalWinId());
    if (hooks_.frameExtentsOfWindow && number != 0) {
        if (auto extents = hooks_.frameExtentsOfWindow(number))
            return *extents;
    }
    const QRect inner = widget_->geometry();
    const QRect framed = widget_->frameGeometry();
    return {inner.left() - framed.left(), inner.top() - framed.top(),
            framed.right() - inner.right(), framed.bottom() - inner.bottom()};
}

Rect QtZezazizerWindow::frame() {
    const auto primary = qtspace::primaryGeometry();
    if (!primary)
        return {};
    if (hooks_.frameOfWindow && windowNumber() != 0) {
        if (auto ax = hooks_.frameOfWindow(windowNumber()))
            return qtspace::appKitFromAx(*ax, *primary);
    }
    return qtFrame();
}

void QtZezazizerWindow::setFrame(const Rect& requested, bool display) {
    const auto primary = qtspace::primaryGeometry();
    if (!primary)
        return;
    Rect target = requested;
    const bool unconstrained =
        events_.acceptsUnconstrainedFrame && events_.acceptsUnconstrainedFrame();
    if (!unconstrained) {
        if (auto s = screen())
            target = constrainFrameToScreen(target, *s);
    }
    const QRect outer = qtspace::toPixels(qtspace::qtFromAppKit(target, *primary));
    QRect client = outer.marginsRemoved(decorations());
    // Qt holds every top-level to its minimum size, programmatic changes included.
    client.setSize(client.size().expandedTo(widget_->minimumSize()));
    if (client.size() != widget_->size())
        pendingProgrammaticSize_ = client.size();
    widget_->setGeometry(client);
    if (display)
        widget_->update();
}

std::optional<Screen> QtZezazizerWindow::screen() {
    const auto primary = qtspace::primaryGeometry();
    const QScreen* s = widget_->screen();
    if (!primary || !s)
        return std::nullopt;
    return qtspace::screenFromQt(*s, *primary);
}

Size QtZezazizerWindow::minimumSize() {
    return {static_cast<double>(widget_->minimumWidth()),
            static_cast<double>(widget_->minimumHeight())};
}

Rect QtZezazizerWindow::contentAreaScreenRect() {
    const auto primary = qtspace::primaryGeometry();
    if (!primary)
        return {};
    // Client geometry plus the child's offset: Qt updates both the moment they are set.
    const QRect area(widget_->geometry().topLeft() + contentArea_->geometry().topLeft(),
                     contentArea_->size());
    return qtspace::appKitFromQt(QRectF(area), *primary);
}

void QtZezazizerWindow::setContentInsets(const ContentInsets& insets) {
    insets_ = insets;
    relayout();
}

void QtZezazizerWindow::layoutNow() {
    relayout();
}

void QtZezazizerWindow::relayout() {
    const auto px = [](double v) { return static_cast<int>(std::lround(v)); };
    const int width = widget_->width();
    const int height = widget_->height();
    // With the chrome hidden the insets are measured from the outer frame, which is all content
    // then; what is left of the window manager's decorations (its border) is already part of the
    // distance.
    const QMargins edge = chromeHidden_ ? decorations() : QMargins();
    const int top = std::max(0, px(insets_.tabBarTop) - edge.top());
    const int barHeight = px(hostwindow::tabBarHeight);
    tabBar_->setGeometry(0, top, width, barHeight);
    // Trailing and bottom are constants from the far edge, so they are zero or negative.
    const int left = std::max(0, px(insets_.contentLeading) - edge.left());
    const int contentTop = top + barHeight;
    const int right = width + std::min(0, px(insets_.contentTrailing) + edge.right());
    const int bottom = height + std::min(0, px(insets_.contentBottom) + edge.bottom());
    contentArea_->setGeometry(left, contentTop, std::max(0, right - left),
                              std::max(0, bottom - contentTop));
}

std::uint32_t QtZezazizerWindow::windowNumber() {
    // internalWinId, not winId: asking must not create the native window.
    return static_cast<std::uint32_t>(widget_->internalWinId());
}

void QtZezazizerWindow::orderBelow(std::uint32_t other) {
    // Qt can only stack its own windows; without the backend's help the order is left alone
    // rather than guessed.
    const std::uint32_t ours = windowNumber();
    if (hooks_.orderWindowBelow && ours != 0 && other != 0 && other != ours)
        hooks_.orderWindowBelow(ours, other);
}

void QtZezazizerWindow::show() {
    widget_->show();
    widget_->raise();
    widget_->activateWindow();
}

void QtZezazizerWindow::close() {
    closingProgrammatically_ = true;
    widget_->close();
    closingProgrammatically_ = false;
}

bool QtZezazizerWindow::isVisible() {
    return widget_->isVisible();
}

bool QtZezazizerWindow::isKey() {
    return widget_->isActiveWindow();
}

bool QtZezazizerWindow::inLiveResize() {
    return liveResizeTimer_->isActive();
}

bool QtZezazizerWindow::hasAttachedSheet() {
    const auto children = widget_->findChildren<QWidget*>();
    return std::any_of(children.begin(), children.end(), [](const QWidget* w) {
        return w->isWindow() && w->isVisible() && w->windowModality() == Qt::WindowModal;
    });
}

void QtZezazizerWindow::setChromeHidden(bool hidden) {
    if (chromeHidden_ == hidden)
        return;
    chromeHidden_ = hidden;
    const std::uint32_t number = windowNumber();
    const bool frameless = widget_->windowFlags().testFlag(Qt::FramelessWindowHint);
    // A window whose chrome went through Qt's flag (hidden before it had a number) gets it back
    // the same way.
    if (hooks_.setBorderOnly && number != 0 && !frameless) {
        // The window stays mapped, so the window manager neither focuses it again nor stacks it
        // anew, and it keeps a border so it is never taken for an old-style full-screen window,
        // which would sit above the other applications' windows and the docks.
        hooks_.setBorderOnly(number, hidden);
    } else {
        const bool wasVisible = widget_->isVisible();
        const bool wasActive = widget_->isActiveWindow();
        const QRect geometry = widget_->geometry();
        // Changing the flags of a top-level hides it; show it again where it was.
        widget_->setWindowFlag(Qt::FramelessWindowHint, hidden);
        widget_->setGeometry(geometry);
        if (wasVisible) {
            widget_->show();
            if (wasActive)
                widget_->activateWindow();
        }
    }
    relayout();
}

void QtZezazizerWindow::setTabs(const std::vector<TabPresentation>& tabs,
                                std::optional<int> selectedIndex) {
    // The seam carries no application name yet: "App" stands in for it (as for an application
    // without one) in tool tips and for an empty title.
    std::vector<TabBarEntry> entries;
    entries.reserve(tabs.size());
    for (const TabPresentation& tab : tabs) {
        TabBarEntry entry;
        entry.windowTitle = QString::fromStdString(tab.title);
        if (tab.appName)
            entry.appName = QString::fromStdString(*tab.appName);
        if (tab.icon)
            entry.icon = QPixmap::fromImage(toQImage(*tab.icon));
        entries.push_back(std::move(entry));
    }
    tabBar_->setTabs(entries, selectedIndex);
}

void QtZezazizerWindow::setEmptyState(bool empty) {
    contentArea_->setEmptyState(empty);
}

void QtZezazizerWindow::setExitButtonVisible(bool visible, double width) {
    tabBar_->setExitButtonVisible(visible, width);
}

void QtZezazizerWindow::emitLater(std::function<void()> HostWindowEvents::*event) {
    // Queued on the widget: a handler may close or replace the window, which must not happen
    // inside the widget's own event handler. Dropped if the widget is gone by then.
    QMetaObject::invokeMethod(
        widget_,
        [this, event] {
            if (events_.*event)
                (events_.*event)();
        },
        Qt::QueuedConnection);
}

void QtZezazizerWindow::widgetMoved() {
    if (!(widget_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        lastNormalFrame_ = qtFrame();
    if (events_.onMove)
        events_.onMove();
}

void QtZezazizerWindow::widgetResized(const QResizeEvent& event) {
    relayout();
    // Our own setFrame is not a live resize; anything else that resizes a shown window is (the
    // user dragging an edge, the window manager).
    if (pendingProgrammaticSize_ && *pendingProgrammaticSize_ == event.size())
        pendingProgrammaticSize_.reset();
    else if (widget_->isVisible() && !adjustingState_)
        liveResizeTimer_->start();
    if (!(widget_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        lastNormalFrame_ = qtFrame();
    if (events_.onResize)
        events_.onResize();
}

void QtZezazizerWindow::widgetStateChanged(int oldStateBits) {
    if (adjustingState_)
        return;
    const Qt::WindowStates oldState(oldStateBits);
    const Qt::WindowStates state = widget_->windowState();
    const auto entered = [&](Qt::WindowState s) { return (state & s) && !(oldState & s); };
    // Undo the state change outside this event, then act on it as the program's own request.
    if (entered(Qt::WindowFullScreen)) {
        QMetaObject::invokeMethod(
            widget_,
            [this] {
                adjustingState_ = true;
                widget_->setWindowState(widget_->windowState() & ~Qt::WindowFullScreen);
                adjustingState_ = false;
                if (events_.onToggleFullScreen)
                    events_.onToggleFullScreen();
            },
            Qt::QueuedConnection);
    } else if (entered(Qt::WindowMaximized)) {
        QMetaObject::invokeMethod(
            widget_, [this] { zoom(); }, Qt::QueuedConnection);
    }
}

void QtZezazizerWindow::zoom() {
    const Rect before = lastNormalFrame_ ? *lastNormalFrame_ : qtFrame();
    adjustingState_ = true;
    widget_->setWindowState(widget_->windowState() & ~Qt::WindowMaximized);
    adjustingState_ = false;

    // The default frame is the visible frame of the window's screen; with no screen at all the
    // current frame stands.
    const auto s = screen();
    const Rect defaultFrame = s ? s->visibleFrame : before;
    Rect target = events_.standardFrame ? events_.standardFrame(defaultFrame) : defaultFrame;
    // A second zoom from the zoomed frame goes back to the frame before the first.
    if (zoomedFrom_ && zoomedTo_ && framesClose(before, *zoomedTo_, 2.0)) {
        target = *zoomedFrom_;
        zoomedFrom_.reset();
        zoomedTo_.reset();
    } else {
        zoomedFrom_ = before;
        zoomedTo_ = target;
    }
    setFrame(target, true);
    if (zoomedTo_)
        zoomedTo_ = qtFrame();  // as actually set, after constraints and minimum size
}

void QtZezazizerWindow::widgetActivated() {
    if (events_.onBecomeKey)
        events_.onBecomeKey();
}

bool QtZezazizerWindow::widgetKeyPressed(int key) {
    if (key == Qt::Key_Escape) {
        if (events_.onCancel)
            events_.onCancel();
        return true;
    }
    if (key == Qt::Key_F11) {
        if (events_.onToggleFullScreen)
            events_.onToggleFullScreen();
        return true;
    }
    return false;
}

void QtZezazizerWindow::widgetClosed() {
    if (!closingProgrammatically_)
        emitLater(&HostWindowEvents::onClose);
}

}  // namespace nestora
