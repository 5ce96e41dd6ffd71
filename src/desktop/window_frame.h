#pragma once
// Outer (frame-included) geometry for top-level windows. On X11 the window manager adds the
// frame and its size is known only once the window is mapped; these keep the outer rectangle
// the caller asked for right once the frame is known.

#include <QMargins>
#include <QRect>

class QWidget;

// Places `window` so that its frame's outer rectangle is `outer` (screen coordinates). Before
// the first map the frame is the one already seen in this process or the one the window
// manager announces on request; only where neither is known is the rectangle mended once
// after the map. Without X11 (offscreen and others) this is the plain geometry.
void SetOuterGeometry(QWidget* window, const QRect& outer);

// The outer rectangle of `window` in its normal (not maximised/minimised) state; still right
// while the window is minimised or hidden.
QRect OuterNormalGeometry(const QWidget* window);

// The frame around `window` in its normal state: the one measured on it, else the one the
// window manager announces on request, else the one last seen in this process. Empty where
// none is known and without X11.
QMargins NormalFrameMargins(QWidget* window);

// Shows `window` and brings it to the front, active. A window minimised through the window
// manager is still visible to Qt: it comes back normal too.
void ShowRestoredAndActive(QWidget* window);
