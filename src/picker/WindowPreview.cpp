// Matching and sizing of window thumbnails, and the background job that takes them.
#include "picker/WindowPreview.h"

#include <algorithm>
#include <cmath>

#include "windowcontrol/Geometry.h"

namespace nestora {

namespace {

// A side of a frame as a scaling input: untrusted values that are not finite count as 0.
double side(double v) {
    return std::isfinite(v) ? v : 0.0;
}

int scaledSide(double v, double scale) {
    // lround rounds half away from zero; the clamp keeps it within int and at least 1.
    const double scaled = std::clamp(v * scale, 0.0, 1e9);
    return std::max(static_cast<int>(std::lround(scaled)), 1);
}

std::optional<std::size_t> match(const std::vector<ShareableWindow>& windows,
                                 const WindowPreview::Request& request) {
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const ShareableWindow& w = windows[i];
        const bool same =
            request.windowID.has_value()
                ? w.number == request.windowID.value()
                : (w.ownerPid.has_value() && w.ownerPid.value() == request.pid &&
                   framesClose(w.frame, request.frame, WindowPreview::matchTolerance));
        if (same)
            return i;
    }
    return std::nullopt;
}

}  // namespace

std::vector<WindowPreview::Request> WindowPreview::requests(const std::vector<PickerEntry>& entries,
                                                            AX& ax) {
    std::vector<Request> out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const PickerEntry& entry = entries[i];
        if (!entry.app)
            continue;
        const Pid pid = entry.app->processIdentifier();
        const int index = static_cast<int>(i);
        if (entry.isGhost()) {
            out.push_back({index, pid, entry.ghost->frame, entry.ghost->windowNumber});
        } else if (entry.isWindow()) {
            if (auto frame = ax.frame(*entry.window))
                out.push_back({index, pid, *frame, std::nullopt});
        }
    }
    return out;
}

WindowPreview::PixelSize WindowPreview::captureSize(const Rect& frame, int maxWidth,
                                                    int maxHeight) {
    const double w = side(frame.width);
    const double h = side(frame.height);
    const double scale = std::min({static_cast<double>(maxWidth) / std::max(w, 1.0),
                                   static_cast<double>(maxHeight) / std::max(h, 1.0), 1.0});
    return {scaledSide(w, scale), scaledSide(h, scale)};
}

std::map<int, Image> WindowPreview::capture(ScreenCapture& service,
                                            const std::vector<Request>& requests, int maxWidth,
                                            int maxHeight) {
    std::map<int, Image> images;
    if (requests.empty())
        return images;
    const auto windows = service.shareableWindows();
    if (!windows)
        return images;
    for (const Request& request : requests) {
        const auto found = match(*windows, request);
        if (!found)
            continue;
        const PixelSize size = captureSize(request.frame, maxWidth, maxHeight);
        auto image = service.capture((*windows)[*found].number, size.width, size.height);
        // An image whose pixels do not fill its stated size is as good as none.
        if (!image || image->isNull() ||
            image->argb.size() !=
                static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height)) {
            continue;
        }
        images.emplace(request.index, std::move(*image));
    }
    return images;
}

bool WindowPreview::load(const Platform& platform, AX& ax, const std::vector<PickerEntry>& entries,
                         std::weak_ptr<const void> alive,
                         std::function<void(int index, const Image& image)> apply) {
    if (!platform.permissions.screenCapturePreflight())
        return false;
    std::vector<Request> wanted = requests(entries, ax);
    if (wanted.empty())
        return false;

    // The job owns its requests and its results; the sheet is reached only through `alive`, on
    // the main thread, after the capture has finished.
    auto results = std::make_shared<std::map<int, Image>>();
    ScreenCapture& service = platform.capture;
    platform.queue.background(
        [&service, wanted = std::move(wanted), results] {
            *results = capture(service, wanted, maxWidth, maxHeight);
        },
        [alive = std::move(alive), apply = std::move(apply), results] {
            if (alive.expired() || !apply)
                return;
            for (const auto& [index, image] : *results) {
                // apply may end the sheet; what is left of the results is then dropped.
                if (alive.expired())
                    return;
                apply(index, image);
            }
        });
    return true;
}

}  // namespace nestora
