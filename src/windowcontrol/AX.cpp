// Accessibility window operations over the platform primitives.
#include "windowcontrol/AX.h"

#include "diagnostics/Format.h"

namespace nestora {

// windows returns a list only when the read succeeds and actually holds a list. Any other outcome
// logs one line and gives an empty list.
AXElementList AX::windows(Pid pid) {
    AXElement app = ax_.applicationElement(pid);
    AXReadResult r = ax_.copyAttribute(app, axname::windows);
    if (r.error == axerr::success) {
        if (auto* list = std::get_if<AXElementList>(&r.value))
            return *list;
    }
    // A successful read without a list counts as a failure with error 0.
    log_.write(format("AX windows(pid:%d) failed err=%d", pid, r.error));
    return {};
}

// A window is kept when its subrole reads as the standard-window text. Otherwise it is kept only
// if its minimized attribute reads true, which covers a failed or non-text subrole read. Each
// window costs one or two extra reads.
AXElementList AX::standardWindows(Pid pid) {
    AXElementList out;
    for (const AXElement& w : windows(pid)) {
        AXReadResult sub = ax_.copyAttribute(w, axname::subrole);
        if (sub.error == axerr::success) {
            auto* s = std::get_if<std::string>(&sub.value);
            if (s && *s == axname::standardWindow) {
                out.push_back(w);
                continue;
            }
        }
        if (isMinimized(w))
            out.push_back(w);
    }
    return out;
}

bool AX::setFrame(const AXElement& window, const Rect& target) {
    // Size first so a move to a place where the old size would not fit is not refused, then the
    // size again because some windows clamp their size against the old position.
    AXError e1 = ax_.setAttribute(window, axname::size, target.size());
    AXError e2 = ax_.setAttribute(window, axname::position, target.origin());
    AXError e3 = ax_.setAttribute(window, axname::size, target.size());
    // All three writes always run, even after one fails. The result is true only when every one
    // succeeded, and the log line carries all three codes.
    if (e1 == axerr::success && e2 == axerr::success && e3 == axerr::success)
        return true;
    log_.write(format("AX setFrame target=%@ errs=(%d,%d,%d)", target, e1, e2, e3));
    return false;
}

bool AX::setFrameFast(const AXElement& window, const Rect& target) {
    // This is one platform call for both size and position, with no log and no repeated size
    // write. It succeeds only when both codes are success.
    auto [e1, e2] = ax_.setSizeAndPosition(window, target);
    return e1 == axerr::success && e2 == axerr::success;
}

bool AX::setPosition(const AXElement& window, Point origin) {
    AXError e = ax_.setAttribute(window, axname::position, origin);
    if (e == axerr::success)
        return true;
    log_.write(format("AX setPosition failed err=%d", e));
    return false;
}

// Read failures and non-text values both give an empty string, so callers can't tell them from a
// real empty title. subrole uses an optional to keep that difference.
std::string AX::title(const AXElement& window) {
    AXReadResult r = ax_.copyAttribute(window, axname::title);
    if (r.error != axerr::success)
        return "";
    auto* s = std::get_if<std::string>(&r.value);
    return s ? *s : "";
}

std::optional<std::string> AX::subrole(const AXElement& window) {
    AXReadResult r = ax_.copyAttribute(window, axname::subrole);
    if (r.error != axerr::success)
        return std::nullopt;
    auto* s = std::get_if<std::string>(&r.value);
    if (!s)
        return std::nullopt;
    return *s;
}

// The result is false on a read failure, on a non-bool value, and on a real false. isFullScreen
// and isMinimized therefore can't tell "no" from "unknown".
bool AX::boolAttribute(std::string_view attribute, const AXElement& element) {
    AXReadResult r = ax_.copyAttribute(element, attribute);
    if (r.error != axerr::success)
        return false;
    auto* b = std::get_if<bool>(&r.value);
    return b && *b;
}

bool AX::setFullScreen(const AXElement& window, bool on) {
    AXError e = ax_.setAttribute(window, axname::fullScreen, on);
    if (e == axerr::success)
        return true;
    log_.write(format("AX setFullScreen(%@) failed err=%d", on ? "true" : "false", e));
    return false;
}

AXSettableResult AX::isSettable(std::string_view attribute, const AXElement& element) {
    // This is passed through unchanged; callers must check both error and settable.
    return ax_.isAttributeSettable(element, attribute);
}

bool AX::raise(const AXElement& window) {
    AXError e = ax_.performAction(window, axname::raiseAction);
    if (e == axerr::success)
        return true;
    log_.write(format("AX raise failed err=%d", e));
    return false;
}

bool AX::isAlive(const AXElement& element) {
    // Any successful read of the role counts as alive. Every error is read as gone, without
    // telling why.
    return ax_.copyAttribute(element, axname::role).error == axerr::success;
}

AXElementList AX::children(const AXElement& element) {
    AXReadResult r = ax_.copyAttribute(element, axname::children);
    if (r.error != axerr::success)
        return {};
    auto* list = std::get_if<AXElementList>(&r.value);
    return list ? *list : AXElementList{};
}

// This takes two reads: the application's menu bar element, then its children. A failure at either
// step gives an empty list.
AXElementList AX::menuBarItems(Pid pid) {
    AXReadResult r = ax_.copyAttribute(ax_.applicationElement(pid), axname::menuBar);
    if (r.error != axerr::success)
        return {};
    auto* bar = std::get_if<AXElement>(&r.value);
    if (!bar)
        return {};
    return children(*bar);
}

// Each alternative of the value gets its own text. A bool is shown as "1" or "0", an element by
// its pid and id, and a list only by its count.
std::string AX::describeValue(const AXValue& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return "(null)"; }
        std::string operator()(bool b) const { return b ? "1" : "0"; }
        std::string operator()(double d) const { return describeNumber(d); }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(const Point& p) const { return "AXValue point " + describe(p); }
        std::string operator()(const Size& s) const { return "AXValue size " + describe(s); }
        std::string operator()(const AXElement& e) const {
            return "<AXUIElement pid=" + std::to_string(e.pid) + " id=" + std::to_string(e.id) +
                   ">";
        }
        std::string operator()(const AXElementList& l) const {
            return "(array of " + std::to_string(l.size()) + " elements)";
        }
    };
    return std::visit(Visitor{}, value);
}

std::string AX::describeAttribute(std::string_view attribute, const AXElement& element) {
    AXReadResult r = ax_.copyAttribute(element, attribute);
    if (r.error != axerr::success)
        return "err(" + std::to_string(r.error) + ")";
    // A successful read with no value is reported as "err(0)", the same convention windows uses in
    // its log.
    if (std::holds_alternative<std::monostate>(r.value))
        return "err(0)";
    return describeValue(r.value);
}

std::string AX::describeSettable(std::string_view attribute, const AXElement& element) {
    AXSettableResult r = ax_.isAttributeSettable(element, attribute);
    if (r.error != axerr::success)
        return "err(" + std::to_string(r.error) + ")";
    // An error code is reported before the flag, so "0" always means readable and not settable.
    return r.settable ? "1" : "0";
}

}  // namespace nestora
