#pragma once
// Stacking among a program's own windows.

class QWidget;

// Call before showing `box`, a box or dialog that waits for the user: while another window of
// the program is kept above all others (stay-on-top), the box is kept above too, so that it
// comes up over that window and not half under it.
void KeepAboveStayOnTopWindows(QWidget* box);
