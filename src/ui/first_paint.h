#pragma once
// Work that must not delay the first frame: runs once, from the event loop, right after the
// widget was painted for the first time.

#include <functional>

class QWidget;

void RunAfterFirstPaint(QWidget* widget, std::function<void()> task);
