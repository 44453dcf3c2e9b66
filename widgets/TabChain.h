#pragma once

class QWidget;

// Moves the focus of a window to the next (or previous) control of its tab
// order, wrapping from the last control to the first.
//
// Qt's own walk, on X11, gives up when it has to wrap: it offers the wrap to
// the platform window (for embedded windows), which takes it without moving
// the focus, so Tab in the last control of a window stays there for good.
// Every window of the program routes focusNextPrevChild() here.
bool moveFocusAlongChain(QWidget* window, bool next);
