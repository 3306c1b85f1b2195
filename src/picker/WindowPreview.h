// Thumbnails of the picker's windows: which tiles get one, how they are matched to the windows the
// capture service lists, how large they are taken, and the one background job per opening that
// takes them and hands them back to the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "picker/PickerEntry.h"
#include "platform/Platform.h"
#include "windowcontrol/AX.h"

namespace nestora {

struct WindowPreview {
    // Twice the preview box: sharp on a double-density screen, and small to take.
    static constexpr int maxWidth = 288;
    static constexpr int maxHeight = 172;
    // How far a window may lie from the frame read at opening and still count as the same one.
    static constexpr double matchTolerance = 4.0;

    // One thumbnail to take.
    struct Request {
        int index = 0;  // the tile's position, which is its entry's position
        Pid pid = 0;
        Rect frame;  // AX space
        // The window server's number of a window on another desktop; matched by it alone.
        std::optional<std::uint32_t> windowID;
        friend bool operator==(const Request&, const Request&) = default;
    };

    struct PixelSize {
        int width = 0;
        int height = 0;
        friend bool operator==(const PixelSize&, const PixelSize&) = default;
    };

    // The requests for a sheet's entries, in tile order: other-desktop entries by their ghost,
    // window entries by the window's current frame (none when it cannot be read), hidden
    // applications none. Main thread: it reads accessibility.
    static std::vector<Request> requests(const std::vector<PickerEntry>& entries, AX& ax);

    // The frame scaled to fit maxWidth x maxHeight, never enlarged, each side at least 1 pixel.
    static PixelSize captureSize(const Rect& frame, int maxWidth, int maxHeight);

    // Takes the thumbnails one after another, in request order, with one listing of the capture
    // service's windows. Never fails as a whole: a window that cannot be matched or captured
    // simply has no image. Runs off the main thread; touches nothing but its arguments.
    static std::map<int, Image> capture(ScreenCapture& service,
                                        const std::vector<Request>& requests, int maxWidth,
                                        int maxHeight);

    // Starts the thumbnails of one opening, when screen-capture access is granted and some tile
    // wants one: the capture runs as one background job and each image is handed to apply on the
    // main thread, unless `alive` has expired by then (the sheet is gone). Returns at once.
    // Answers whether a job was started.
    static bool load(const Platform& platform, AX& ax, const std::vector<PickerEntry>& entries,
                     std::weak_ptr<const void> alive,
                     std::function<void(int index, const Image& image)> apply);
};

}  // namespace nestora
