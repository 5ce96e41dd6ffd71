#pragma once
// How assistive technology sees widgets whose class says too little: a plain top-level widget
// reads as a filler, a bevel line as an empty frame. Each call installs what it needs; call it
// while the widget is built, before a reader has asked for it.

#include <QAccessible>

class QWidget;

// `widget` is read with `role` (a dialog, a window), keeping its name and the rest.
void SetAccessibleRole(QWidget* widget, QAccessible::Role role);

// `widget`, which has no children, is left out of the accessible tree: its parent does not
// list it.
void SetDecorative(QWidget* widget);
