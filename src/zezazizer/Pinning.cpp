// Keeping every tab's window on the content area: the pin target, pinning and learning a
// minimum size, following the zezazizer while it moves, and the one-second snap tick.
#include <algorithm>
#include <cmath>

#include "windowcontrol/Geometry.h"
#include "windowcontrol/WindowLookup.h"
#include "zezazizer/ZezazizerWindowController.h"

namespace nestora {

std::string ZezazizerWindowController::appName(const RunningApplication& app) const {
    auto name = app.localizedName();
    return name ? *name : "App";
}

std::optional<Rect> ZezazizerWindowController::contentRectInAXSpace() {
    return flipRect(window_->contentAreaScreenRect(), platform_.screens);
}

std::optional<ZezazizerWindowController::PinTarget> ZezazizerWindowController::pinTarget(
    const ManagedWindow& tab) {
    return pinTarget(tab, contentRectInAXSpace());
}

std::optional<ZezazizerWindowController::PinTarget> ZezazizerWindowController::pinTarget(
    const ManagedWindow& tab, const std::optional<Rect>& area) {
    if (!area)
        return std::nullopt;

    bool sizeSettable = true;
    Size reference;
    AXSettableResult settable = ax_.isSettable(axname::size, tab.axWindow);
    if (settable.error == axerr::success && !settable.settable) {
        sizeSettable = false;
        auto frame = ax_.frame(tab.axWindow);
        if (!frame)
            return PinTarget{*area, false};
        reference = frame->size();
    } else {
        // A failed question counts as settable: the write will tell.
        if (!tab.minimumSize)
            return PinTarget{*area, true};
        reference = *tab.minimumSize;
    }

    if (area->width + growthSlack < reference.width ||
        area->height + growthSlack < reference.height) {
        // Too big to fit: centred on the area and overflowing it.
        const double w = std::max(reference.width, area->width);
        const double h = std::max(reference.height, area->height);
        const double x = std::round(area->midX() - w * 0.5);
        const double y = std::round(area->midY() - h * 0.5);
        return PinTarget{{x, y, w, h}, sizeSettable};
    }
    return PinTarget{*area, sizeSettable};
}

void ZezazizerWindowController::pin(const ManagedWindowRef& tab, const char* reason, bool fast) {
    pin(tab, reason, fast, contentRectInAXSpace());
}

void ZezazizerWindowController::pin(const ManagedWindowRef& tab, const char* reason, bool fast,
                                    const std::optional<Rect>& area) {
    auto target = pinTarget(*tab, area);
    if (!target)
        return;
    auto before = ax_.frame(tab->axWindow);
    if (before && framesClose(target->frame, *before, inPlaceTolerance))
        return;

    if (!target->sizeSettable) {
        ax_.setPosition(tab->axWindow, target->frame.origin());
    } else if (!fast) {
        if (!ax_.setFrame(tab->axWindow, target->frame) && onPinWriteFailed) {
            onPinWriteFailed(tab->pid(), reason);
        }
    } else {
        ax_.setFrameFast(tab->axWindow, target->frame);
    }

    if (fast) {
        if (log_.isOn())
            log_("PINFAST app=%@ target=%@", appName(*tab->app), target->frame);
        return;
    }

    auto after = ax_.frame(tab->axWindow);
    if (log_.isOn()) {
        log_("PIN [%@] app=%@ settable=%d target=%@ before=%@ after=%@", reason, appName(*tab->app),
             target->sizeSettable, target->frame, before, after);
    }
    if (!target->sizeSettable || !after)
        return;
    if (after->width > target->frame.width + growthSlack ||
        after->height > target->frame.height + growthSlack) {
        // The application refused the size: remember the smallest it accepts and centre it.
        Size learned{std::max(after->width, tab->minimumSize ? tab->minimumSize->width : 0.0),
                     std::max(after->height, tab->minimumSize ? tab->minimumSize->height : 0.0)};
        if (tab->minimumSize && *tab->minimumSize == learned)
            return;
        tab->minimumSize = learned;
        log_("PIN [%@] app=%@ learned minimum %@", reason, appName(*tab->app), learned);
        pin(tab, "after-clamp", false, area);
    }
}

void ZezazizerWindowController::pinAll(const char* reason) {
    // A copy: a pin never changes the tab list, but the list must not move under the loop.
    auto current = tabs;
    const auto area = contentRectInAXSpace();
    for (const auto& tab : current)
        pin(tab, reason, false, area);
}

void ZezazizerWindowController::snapTick() {
    if (window_->inLiveResize())
        return;
    refitFullScreenIfNeeded();

    std::vector<ManagedWindowRef> dead;
    bool titleChanged = false;
    auto current = tabs;
    const auto area = contentRectInAXSpace();  // nothing in the pass below moves the zezazizer
    for (const auto& tab : current) {
        if (!ax_.isAlive(tab->axWindow)) {
            dead.push_back(tab);
            continue;
        }
        std::string title = ax_.title(tab->axWindow);
        if (title != tab->title) {
            tab->title = std::move(title);
            titleChanged = true;
        }
        if (tab->app->isHidden())
            continue;
        auto target = pinTarget(*tab, area);
        auto frame = ax_.frame(tab->axWindow);
        if (!target || !frame)
            continue;
        if (framesClose(*frame, target->frame, inPlaceTolerance))
            continue;
        pin(tab, "snap-back", false, area);
    }

    if (dead.empty()) {
        if (titleChanged)
            refreshTabBar();
    } else {
        removeTabs([&dead](const ManagedWindow& tab) {
            return std::any_of(dead.begin(), dead.end(),
                               [&tab](const ManagedWindowRef& d) { return d.get() == &tab; });
        });
    }
    orderBelowIfNeeded();
}

void ZezazizerWindowController::windowDidMove() {
    scheduleContinuousWrite(true);
    scheduleRaise();
}

void ZezazizerWindowController::windowDidResize() {
    scheduleContinuousWrite(false);
    scheduleRaise();
}

void ZezazizerWindowController::windowDidEndLiveResize() {
    pinAll("layout");
    scheduleRaise();
}

void ZezazizerWindowController::scheduleContinuousWrite(bool positionOnly) {
    pendingLayoutIsPositionOnly = pendingLayoutIsPositionOnly && positionOnly;
    const double now = platform_.queue.mediaTime();
    const double next = lastContinuousWrite + followThrottle;
    if (now >= next) {
        continuousWrite(positionOnly);
        return;
    }
    if (continuousWriteScheduled)
        return;  // the pending write carries this event
    continuousWriteScheduled = true;
    std::weak_ptr<ZezazizerWindowController> weak = weak_from_this();
    platform_.queue.after(next - now, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        self->continuousWriteScheduled = false;
        self->continuousWrite(self->pendingLayoutIsPositionOnly);
    });
}

void ZezazizerWindowController::continuousWrite(bool positionOnly) {
    // Everything read here only needs the geometry as written: the frames to skip, and the
    // selected window's frame to order against. None of it may wait for the window manager.
    WriteBurst burst(platform_.ax);
    lastContinuousWrite = platform_.queue.mediaTime();
    pendingLayoutIsPositionOnly = true;
    // The zezazizer does not move while this runs, and a fast pin never changes the tab list.
    const auto area = contentRectInAXSpace();
    // Tabs of one application sit together; its hidden state cannot change during the pass.
    const RunningApplication* lastApp = nullptr;
    bool lastHidden = false;
    for (const auto& tab : tabs) {
        if (tab->app.get() != lastApp) {
            lastApp = tab->app.get();
            lastHidden = lastApp->isHidden();
        }
        if (lastHidden)
            continue;
        if (!positionOnly) {
            pin(tab, "resize", true, area);
            continue;
        }
        // Only the zezazizer moved: move the windows, never resize them.
        auto target = pinTarget(*tab, area);
        if (!target)
            continue;
        auto current = ax_.frame(tab->axWindow);
        if (!current)
            continue;
        if (std::abs(current->x - target->frame.x) <= followTolerance &&
            std::abs(current->y - target->frame.y) <= followTolerance) {
            continue;
        }
        ax_.setPosition(tab->axWindow, target->frame.origin());
    }
    orderBelowIfNeeded();
}

void ZezazizerWindowController::scheduleRaise() {
    if (raiseWorkItem)
        raiseWorkItem->cancel();
    std::weak_ptr<ZezazizerWindowController> weak = weak_from_this();
    raiseWorkItem = platform_.queue.after(settleDelay, [weak] {
        if (auto self = weak.lock())
            self->raiseAfterSettle();
    });
}

void ZezazizerWindowController::raiseAfterSettle() {
    pinAll("layout");
    if (auto selected = selectedTab())
        ax_.raise(selected->axWindow);
    orderBelowIfNeeded();
}

}  // namespace nestora
