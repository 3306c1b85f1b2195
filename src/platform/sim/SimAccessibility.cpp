// Accessibility on the simulated desktop. Each call is counted, then answered the way the
// platform answers: without trust every call fails with "API disabled"; a call into a slow
// application lets virtual time pass first (world events included, so a window may close while
// we wait); a closed window fails with "invalid element"; injected errors come next; then the
// attribute's own rules (minimum and maximum sizes, attributes that are not settable, the
// showing desktop, hidden applications, full-screen desktops, the Window menu).
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimHostWindow.h"

namespace nestora {

namespace {

// Menu elements carry their place in the menu bar in their id, above every window number.
constexpr int levelShift = 40;
// A menu element's id packs level << 40 | menu << 20 | item. Example: level 4, menu 2, item 3
// decodes back to 4, 2 and 3 in resolveMenu. Each lower field must stay below 2^20.
constexpr int menuShift = 20;
constexpr std::uint64_t fieldMask = (1u << 20) - 1;

// The map's std::less<> comparator lets a string_view look up std::string keys without building a
// string.
std::optional<AXError> injected(const std::map<std::string, AXError, std::less<>>& errors,
                                std::string_view name) {
    auto it = errors.find(name);
    if (it == errors.end())
        return std::nullopt;
    return it->second;
}

bool finite(double v) {
    return std::isfinite(v);
}

// These window attributes are readable but never settable; writing one answers with the window's
// own notSettableError rather than "unsupported".
bool isReadOnlyWindowAttribute(std::string_view a) {
    return a == axname::title || a == axname::role || a == axname::subrole || a == axname::children;
}

}  // namespace

// The element is built without consulting any process, so it exists even for a pid that never ran;
// the failure shows up only on use.
AXElement SimDesktop::applicationElement(Pid pid) {
    count("applicationElement", "", nullptr);
    return {AXElement::Kind::application, pid, 0};
}

SimApp* SimDesktop::liveApp(Pid pid) {
    SimApp* app = findApp(pid);
    return app && !app->terminated_ ? app : nullptr;
}

// Virtual time is let pass before an answer, so world events scheduled meanwhile run first.
// Callers must look the app and window up again after this call, not before.
void SimDesktop::waitForAnswer(Pid pid) {
    if (SimApp* app = liveApp(pid); app && app->setup.answerDelay > 0) {
        queue_.block(app->setup.answerDelay);
    }
}

// Ids above 32 bits are rejected before narrowing, so a large id cannot alias a real window
// number. A number reused by another process's window fails the pid check.
SimWindow* SimDesktop::liveWindow(const AXElement& element) {
    if (element.kind != AXElement::Kind::window ||
        element.id > std::numeric_limits<std::uint32_t>::max()) {
        return nullptr;
    }
    SimWindow* w = windowByNumber(static_cast<std::uint32_t>(element.id));
    if (!w || w->closed || w->pid != element.pid)
        return nullptr;
    return w;
}

// --- Menus ---

AXElement SimDesktop::menuElement(Pid pid, int level, int menu, int item) const {
    std::uint64_t id = (static_cast<std::uint64_t>(level) << levelShift) |
                       (static_cast<std::uint64_t>(menu) << menuShift) |
                       static_cast<std::uint64_t>(item);
    return {AXElement::Kind::other, pid, id};
}

// All three fields are decoded before the kind is checked; they are only used once that check
// passes.
std::optional<SimDesktop::MenuRef> SimDesktop::resolveMenu(SimApp& app, const AXElement& element) {
    MenuRef ref;
    ref.level = static_cast<int>(element.id >> levelShift);
    ref.menu = static_cast<int>((element.id >> menuShift) & fieldMask);
    ref.item = static_cast<int>(element.id & fieldMask);
    // Only levels 1 to 4 exist: menu bar, bar item, menu and menu item.
    if (element.kind != AXElement::Kind::other || ref.level < 1 || ref.level > 4) {
        return std::nullopt;
    }
    int menus = static_cast<int>(app.setup.menus.size());
    if (menus == 0)
        return std::nullopt;
    // A level-1 element ignores its menu and item fields. Levels 2 and 3 need an existing menu,
    // and level 4 also needs an item that still exists.
    if (ref.level >= 2 && ref.menu >= menus)
        return std::nullopt;
    if (ref.level == 4 && ref.item >= static_cast<int>(menuItems(app, ref.menu).size())) {
        return std::nullopt;  // the item went away with its window
    }
    return ref;
}

// The menu's fixed items come first, then the titles of the app's open windows, including
// minimized ones and those on other desktops. Each call builds the list again, so item indices
// follow the current windows.
std::vector<std::string> SimDesktop::menuItems(SimApp& app, int menu) {
    const SimMenu& m = app.setup.menus.at(static_cast<std::size_t>(menu));
    std::vector<std::string> items = m.items;
    if (m.listsWindows) {
        for (const auto& [number, w] : windows_) {
            if (w.pid == app.pid() && !w.closed)
                items.push_back(w.title);
        }
    }
    return items;
}

AXReadResult SimDesktop::readMenu(SimApp& app, const MenuRef& ref, std::string_view attribute) {
    // The table is indexed by level; resolveMenu guarantees 1 to 4, so entry 0 is never read.
    static constexpr const char* roles[] = {"", "AXMenuBar", "AXMenuBarItem", "AXMenu",
                                            "AXMenuItem"};
    if (attribute == axname::role)
        return {axerr::success, std::string(roles[ref.level])};
    Pid pid = app.pid();
    // Children give one bar item per menu at level 1, the single menu under a bar item at level 2,
    // and one element per item at level 3. A menu item (level 4) has no children and gets an empty
    // list.
    if (attribute == axname::children) {
        AXElementList out;
        if (ref.level == 1) {
            for (int i = 0; i < static_cast<int>(app.setup.menus.size()); ++i) {
                out.push_back(menuElement(pid, 2, i, 0));
            }
        } else if (ref.level == 2) {
            out.push_back(menuElement(pid, 3, ref.menu, 0));
        } else if (ref.level == 3) {
            int n = static_cast<int>(menuItems(app, ref.menu).size());
            for (int i = 0; i < n; ++i)
                out.push_back(menuElement(pid, 4, ref.menu, i));
        }
        return {axerr::success, out};
    }
    if (attribute == axname::title) {
        // Only bar items and menu items have titles; the bar and the menus read as an empty
        // string, not as noValue.
        if (ref.level == 2) {
            return {axerr::success, app.setup.menus.at(static_cast<std::size_t>(ref.menu)).title};
        }
        if (ref.level == 4) {
            return {axerr::success,
                    menuItems(app, ref.menu).at(static_cast<std::size_t>(ref.item))};
        }
        return {axerr::success, std::string()};
    }
    return {axerr::attributeUnsupported, {}};
}

void SimDesktop::pressMenuItem(SimApp& app, const MenuRef& ref) {
    // The title is recorded even when no window ends up being shown.
    std::vector<std::string> items = menuItems(app, ref.menu);
    const std::string& title = items.at(static_cast<std::size_t>(ref.item));
    pressedMenuItems_.push_back(title);
    const SimMenu& menu = app.setup.menus.at(static_cast<std::size_t>(ref.menu));
    SimWindow* target = nullptr;
    // listed is the index among the window entries. Example: with 3 fixed items, item 4 gives
    // listed 1, the app's second open window, found in the same order menuItems lists them.
    int listed = ref.item - static_cast<int>(menu.items.size());
    for (auto& [number, w] : windows_) {
        if (w.pid != app.pid() || w.closed)
            continue;
        // A fixed item whose title equals a window's title also shows that window, through the
        // title branch below.
        if (menu.listsWindows && listed >= 0) {
            if (listed-- == 0)
                target = &w;
        } else if (!title.empty() && w.title == title) {
            target = &w;
        }
        if (target)
            break;
    }
    if (!target)
        return;
    // The application shows the window: a full-screen one (or, for some applications, any one)
    // by switching the user to its desktop, the others by coming to the showing desktop.
    if (target->fullScreen || app.setup.windowMenuSwitchesDesktop) {
        currentDesktop_ = target->desktop;
    } else {
        target->desktop = currentDesktop_;
    }
    target->minimized = false;
    bringToFront(target->number);
    refreshHostKeys();
}

// --- Reads ---

AXReadResult SimDesktop::readApp(SimApp& app, std::string_view attribute) {
    // The app's attributes are answered directly here; injected read errors were already applied
    // by copyAttribute.
    if (attribute == axname::role)
        return {axerr::success, std::string("AXApplication")};
    if (attribute == axname::title) {
        if (!app.setup.name)
            return {axerr::noValue, {}};
        return {axerr::success, *app.setup.name};
    }
    if (attribute == axname::menuBar) {
        if (app.setup.menus.empty())
            return {axerr::noValue, {}};
        return {axerr::success, menuElement(app.pid(), 1, 0, 0)};
    }
    if (attribute == axname::windows || attribute == axname::children) {
        AXElementList list;
        // A hidden app reports no windows at all, minimized ones included.
        if (!app.hidden_) {
            // Only the showing desktop's windows, and minimized ones, wherever they are.
            for (SimWindow* w : windowsOf(app.pid())) {
                if (w->minimized || w->desktop == currentDesktop_)
                    list.push_back(w->element);
            }
        }
        // Children never take the empty-windows error, and the menu bar comes after any windows.
        if (attribute == axname::children) {
            if (!app.setup.menus.empty())
                list.push_back(menuElement(app.pid(), 1, 0, 0));
            return {axerr::success, list};
        }
        // Only a windows read on an empty list returns the injected error; a non-empty list always
        // succeeds.
        if (list.empty() && app.emptyWindowsError != axerr::success) {
            return {app.emptyWindowsError, {}};
        }
        return {axerr::success, list};
    }
    return {axerr::attributeUnsupported, {}};
}

// Position and size come straight from the stored frame, so a read after a clamped write shows the
// clamped size.
AXReadResult SimDesktop::readWindow(SimWindow& w, std::string_view attribute) {
    if (attribute == axname::role)
        return {axerr::success, std::string("AXWindow")};
    if (attribute == axname::subrole) {
        if (!w.subrole)
            return {axerr::noValue, {}};
        return {axerr::success, *w.subrole};
    }
    if (attribute == axname::title)
        return {axerr::success, w.title};
    if (attribute == axname::position)
        return {axerr::success, w.frame.origin()};
    if (attribute == axname::size)
        return {axerr::success, w.frame.size()};
    if (attribute == axname::minimized)
        return {axerr::success, w.minimized};
    if (attribute == axname::fullScreen)
        return {axerr::success, w.readsFullScreen()};
    if (attribute == axname::children)
        return {axerr::success, AXElementList{}};
    return {axerr::attributeUnsupported, {}};
}

AXReadResult SimDesktop::copyAttribute(const AXElement& element, std::string_view attribute) {
    count("copyAttribute", attribute, &element);
    if (!trusted_)
        return {axerr::apiDisabled, {}};
    bool isApp = element.kind == AXElement::Kind::application;
    // The app is looked up only after the wait, so an app that quits during the delay answers as
    // if it had never been there.
    waitForAnswer(element.pid);
    SimApp* app = liveApp(element.pid);
    // No process to ask: the message cannot be sent at all.
    if (!app)
        return {isApp ? axerr::cannotComplete : axerr::invalidUIElement, {}};
    if (isApp) {
        // Only the application element has id 0; any other id with the application kind is not a
        // valid element.
        if (element.id != 0)
            return {axerr::invalidUIElement, {}};
        if (auto e = injected(app->readErrors, attribute))
            return {*e, {}};
        return readApp(*app, attribute);
    }
    if (element.kind == AXElement::Kind::window) {
        SimWindow* w = liveWindow(element);
        if (!w)
            return {axerr::invalidUIElement, {}};
        if (auto e = injected(w->readErrors, attribute))
            return {*e, {}};
        return readWindow(*w, attribute);
    }
    // Every remaining kind is treated as a menu element and fails as invalid unless it decodes to
    // one. Menu elements have no injected errors.
    auto ref = resolveMenu(*app, element);
    if (!ref)
        return {axerr::invalidUIElement, {}};
    return readMenu(*app, *ref, attribute);
}

// --- Writes ---

AXError SimDesktop::writeWindow(SimWindow& w, std::string_view attribute, const AXValue& value) {
    if (attribute == axname::position) {
        auto* p = std::get_if<Point>(&value);
        // Non-finite values fail as illegal arguments before settability is checked, so a frozen
        // window still reports illegalArgument for NaN.
        if (!p || !finite(p->x) || !finite(p->y))
            return axerr::illegalArgument;
        if (!w.positionSettableNow())
            return w.notSettableError;
        w.frame.x = p->x;
        w.frame.y = p->y;
        return axerr::success;
    }
    if (attribute == axname::size) {
        auto* s = std::get_if<Size>(&value);
        if (!s || !finite(s->width) || !finite(s->height))
            return axerr::illegalArgument;
        if (!w.sizeSettableNow())
            return w.notSettableError;
        // The application keeps the size inside its limits and still reports success.
        double width = std::max(s->width, 0.0);
        // The maximum is applied before the minimum, so the minimum wins when they conflict.
        // Example: asking 50×900 with a minimum of 100×100 and a maximum of 800×600 gives 100×600,
        // and the write still reports success.
        double height = std::max(s->height, 0.0);
        if (w.maxSize) {
            width = std::min(width, w.maxSize->width);
            height = std::min(height, w.maxSize->height);
        }
        if (w.minSize) {
            width = std::max(width, w.minSize->width);
            height = std::max(height, w.minSize->height);
        }
        w.frame.width = width;
        w.frame.height = height;
        return axerr::success;
    }
    if (attribute == axname::minimized) {
        auto* b = std::get_if<bool>(&value);
        if (!b)
            return axerr::illegalArgument;
        // Minimizing a full-screen window is refused. Un-minimizing a window that is not minimized
        // changes nothing, but the host keys are still refreshed below.
        if (*b) {
            if (w.fullScreen)
                return w.notSettableError;
            w.minimized = true;
        } else if (w.minimized) {
            // Back from the Dock onto the showing desktop, in front.
            w.minimized = false;
            w.desktop = currentDesktop_;
            bringToFront(w.number);
        }
        refreshHostKeys();
        return axerr::success;
    }
    if (attribute == axname::fullScreen) {
        auto* b = std::get_if<bool>(&value);
        if (!b)
            return axerr::illegalArgument;
        if (!w.fullScreenSettable)
            return w.notSettableError;
        // Leaving full screen is handed to requestFullScreenExit even when the window is not
        // full-screen; entering is skipped when already in.
        if (!*b) {
            requestFullScreenExit(w);
        } else if (!w.fullScreen) {
            enterFullScreen(w);
        } else {
            w.exitingFullScreen = false;  // asked back in before the exit completed
        }
        return axerr::success;
    }
    // Any other name, known or not, is unsupported.
    if (isReadOnlyWindowAttribute(attribute))
        return w.notSettableError;
    return axerr::attributeUnsupported;
}

AXError SimDesktop::setAttribute(const AXElement& element, std::string_view attribute,
                                 const AXValue& value) {
    count("setAttribute", attribute, &element);
    // The lambda gives one exit point, so every outcome, including "API disabled", is logged in
    // axWrites_ with the virtual time after any wait.
    auto result = [&] {
        if (!trusted_)
            return axerr::apiDisabled;
        waitForAnswer(element.pid);
        SimApp* app = liveApp(element.pid);
        if (!app) {
            return element.kind == AXElement::Kind::application ? axerr::cannotComplete
                                                                : axerr::invalidUIElement;
        }
        // Non-window elements accept no writes: a live app or a valid menu says unsupported, while
        // an undecodable menu id says invalid.
        if (element.kind != AXElement::Kind::window) {
            if (element.kind == AXElement::Kind::other && !resolveMenu(*app, element)) {
                return axerr::invalidUIElement;
            }
            return axerr::attributeUnsupported;
        }
        SimWindow* w = liveWindow(element);
        if (!w)
            return axerr::invalidUIElement;
        if (auto e = injected(w->writeErrors, attribute))
            return *e;
        return writeWindow(*w, attribute, value);
    }();
    axWrites_.push_back({element, std::string(attribute), value, result, queue_.elapsed()});
    return result;
}

AXSettableResult SimDesktop::isAttributeSettable(const AXElement& element,
                                                 std::string_view attribute) {
    count("isAttributeSettable", attribute, &element);
    if (!trusted_)
        return {axerr::apiDisabled, false};
    waitForAnswer(element.pid);
    SimApp* app = liveApp(element.pid);
    if (!app) {
        return {element.kind == AXElement::Kind::application ? axerr::cannotComplete
                                                             : axerr::invalidUIElement,
                false};
    }
    // Non-window elements answer success with "not settable", unlike setAttribute, which answers
    // unsupported for them.
    if (element.kind != AXElement::Kind::window) {
        if (element.kind == AXElement::Kind::other && !resolveMenu(*app, element)) {
            return {axerr::invalidUIElement, false};
        }
        return {axerr::success, false};
    }
    SimWindow* w = liveWindow(element);
    if (!w)
        return {axerr::invalidUIElement, false};
    if (auto e = injected(w->settableErrors, attribute))
        return {*e, false};
    if (attribute == axname::position)
        return {axerr::success, w->positionSettableNow()};
    if (attribute == axname::size)
        return {axerr::success, w->sizeSettableNow()};
    if (attribute == axname::fullScreen)
        return {axerr::success, w->fullScreenSettable};
    // Minimized is reported settable whenever the window is not full-screen, matching writeWindow,
    // which refuses to minimize only in that case.
    if (attribute == axname::minimized)
        return {axerr::success, !w->fullScreen};
    if (isReadOnlyWindowAttribute(attribute))
        return {axerr::success, false};
    return {axerr::attributeUnsupported, false};
}

AXError SimDesktop::performAction(const AXElement& element, std::string_view action) {
    count("performAction", action, &element);
    if (!trusted_)
        return axerr::apiDisabled;
    waitForAnswer(element.pid);
    SimApp* app = liveApp(element.pid);
    if (!app) {
        return element.kind == AXElement::Kind::application ? axerr::cannotComplete
                                                            : axerr::invalidUIElement;
    }
    if (element.kind == AXElement::Kind::window) {
        SimWindow* w = liveWindow(element);
        if (!w)
            return axerr::invalidUIElement;
        if (auto e = injected(w->actionErrors, action))
            return *e;
        if (action != axname::raiseAction)
            return axerr::actionUnsupported;
        // Front of the window server's order; no application is activated by it.
        bringToFront(w->number);
        return axerr::success;
    }
    // Pressing an item is only recorded for level-4 elements; pressing the bar, a bar item or a
    // menu succeeds with no effect.
    if (element.kind == AXElement::Kind::other) {
        auto ref = resolveMenu(*app, element);
        if (!ref)
            return axerr::invalidUIElement;
        if (action != axname::pressAction)
            return axerr::actionUnsupported;
        if (ref->level == 4)
            pressMenuItem(*app, *ref);
        return axerr::success;
    }
    return axerr::actionUnsupported;
}

bool SimDesktop::isProcessTrusted(bool prompt) {
    count("isProcessTrusted", "", nullptr);
    // A prompt is counted only when asked for and not yet trusted; asking never grants trust.
    if (prompt && !trusted_)
        ++trustPrompts_;
    return trusted_;
}

AXReadResult SimDesktop::elementAtPosition(Point point) {
    count("elementAtPosition", "", nullptr);
    if (!trusted_)
        return {axerr::apiDisabled, {}};
    // Host window frames are in bottom-left space and are flipped against the primary screen's
    // top; with no screens the top is taken as 0.
    double primaryTop = screens_.empty() ? 0 : screens_.front().frame.maxY();
    // order_ is walked and the first window containing the point is returned. A number that
    // belongs to a simulated window is never checked against the host windows, even when that
    // window is off screen.
    for (std::uint32_t n : order_) {
        if (SimWindow* w = windowByNumber(n)) {
            if (isOnScreen(*w) && w->frame.contains(point))
                return {axerr::success, w->element};
            continue;
        }
        for (SimHostWindow* h : hosts_) {
            const Rect& f = h->frame_;
            // Example: with a primary top of 900, a host frame at y 100 and height 200 has maxY
            // 300, giving AX y 600.
            Rect ax{f.x, primaryTop - f.maxY(), f.width, f.height};
            if (h->number_ == n && h->visible_ && ax.contains(point)) {
                // A host window is reported as a window element of this process, identified by its
                // own number.
                return {axerr::success, AXElement{AXElement::Kind::window, thisPid(), n}};
            }
        }
    }
    return {axerr::noValue, {}};
}

}  // namespace nestora
