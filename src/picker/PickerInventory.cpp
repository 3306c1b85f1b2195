// What the picker offers: every window of every other regular application that the zezazizer
// could take in, windows on other desktops, and hidden applications with nothing else to offer.
#include <algorithm>
#include <utility>

#include "picker/GhostWindows.h"
#include "picker/NameOrder.h"
#include "zezazizer/ZezazizerWindowController.h"

namespace nestora {

namespace {

// Frames of one application's windows, read at most once each: its accessibility windows, its
// listed windows and its tabs mostly name the same elements.
class FrameReads {
  public:
    explicit FrameReads(AX& ax) : ax_(ax) {}

    void add(const AXElement& window, std::vector<Rect>& into) {
        auto it = std::find_if(read_.begin(), read_.end(),
                               [&](const auto& entry) { return entry.first == window; });
        if (it == read_.end())
            it = read_.insert(read_.end(), {window, ax_.frame(window)});
        if (it->second)
            into.push_back(*it->second);
    }

  private:
    AX& ax_;
    std::vector<std::pair<AXElement, std::optional<Rect>>> read_;
};

}  // namespace

std::vector<PickerEntry> ZezazizerWindowController::pickerEntries() {
    const Pid self = platform_.workspace.currentProcessIdentifier();
    // The name is read once per application rather than once per comparison.
    std::vector<std::pair<std::string, AppRef>> apps;
    for (AppRef& app : platform_.workspace.runningApplications()) {
        if (!app || app->activationPolicy() != ActivationPolicy::regular ||
            app->processIdentifier() == self) {
            continue;
        }
        apps.emplace_back(app->localizedName().value_or(""), std::move(app));
    }
    std::stable_sort(apps.begin(), apps.end(), [](const auto& a, const auto& b) {
        return compareNames(a.first, b.first) < 0;
    });

    // One snapshot of the screens and the window list serves every application: the entries are
    // a snapshot of the moment the picker opens anyway.
    const std::vector<Screen> screens = platform_.screens.screens();
    const auto windowList = platform_.windowServer.windowList(windowlist::excludeDesktopElements);

    std::vector<PickerEntry> entries;
    for (const auto& [name, app] : apps) {
        const Pid pid = app->processIdentifier();
        const AXElementList listed = listedWindows(*app);

        bool offered = false;
        for (const AXElement& w : listed) {
            const bool inTab = std::any_of(tabs.begin(), tabs.end(), [&](const auto& tab) {
                return ax_.sameElement(tab->axWindow, w);
            });
            if (inTab)
                continue;
            entries.push_back({app, w, std::nullopt, 1, ax_.title(w)});
            offered = true;
        }

        FrameReads frames(ax_);
        std::vector<Rect> known;
        for (const AXElement& w : ax_.windows(pid))
            frames.add(w, known);
        for (const auto& tab : tabs) {
            if (tab->app->processIdentifier() == pid)
                frames.add(tab->axWindow, known);
        }
        for (const AXElement& w : listed)
            frames.add(w, known);

        const std::vector<GhostWindow> ghosts = ghostWindows(windowList, screens, pid, known);
        if (!ghosts.empty()) {
            auto untitled = std::find_if(ghosts.begin(), ghosts.end(),
                                         [](const GhostWindow& g) { return !g.title; });
            if (untitled != ghosts.end()) {
                // Without names the windows cannot be told apart: one tile stands for all.
                entries.push_back(
                    {app, std::nullopt, *untitled, static_cast<int>(ghosts.size()), ""});
            } else {
                for (const GhostWindow& g : ghosts)
                    entries.push_back({app, std::nullopt, g, 1, ""});
            }
        }

        if (!offered && ghosts.empty() && app->isHidden() && listed.empty())
            entries.push_back({app, std::nullopt, std::nullopt, 1, ""});
    }
    return entries;
}

}  // namespace nestora
