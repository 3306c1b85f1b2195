// A drag is a motion with the button still held, so it needs nothing but the motion.
#include "platform/x11/X11SyntheticInput.h"

#include "platform/x11/X11Session.h"

namespace nestora::x11 {

bool X11SyntheticInput::post(MouseEventKind kind, Point point) {
    int k = kind == MouseEventKind::leftDown ? 0 : kind == MouseEventKind::leftUp ? 1 : 2;
    return session_.fakePointer(k, session_.axToRoot(point));
}

}  // namespace nestora::x11
