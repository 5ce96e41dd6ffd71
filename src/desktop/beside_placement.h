#pragma once
// Where a secondary window opens: beside its main window, on the same work area.

#include <QRect>
#include <QSize>

// The outer rectangle for a window of outer size `size` beside the main window's outer
// rectangle `main`, `gap` pixels apart, wholly inside `work` (the work area of the main
// window's screen): to the right, the left, below or above the main window, whichever covers
// the least of it; in that order where several cover none. A window larger than the work area
// keeps its top-left corner on it.
QRect BesidePlacement(const QRect& main, const QSize& size, const QRect& work, int gap);

// `outer` moved as little as needed to lie wholly inside `work`; its top-left corner stays on
// the work area when it is the larger.
QRect KeptInside(const QRect& outer, const QRect& work);
