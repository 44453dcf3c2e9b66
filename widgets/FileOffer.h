#pragma once

#include <QString>

class QWidget;

// After a file was written: asks whether to open it ("Cancel" first) and opens
// it with the desktop's program for its kind. The box is owned by `owner`'s
// window, as every box of the program is: a box without one counts as a
// window of its own, and may quit the program when it closes.
void offerToOpenFile(QWidget* owner, const QString& path);
