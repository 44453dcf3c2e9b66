#pragma once

#include <QString>

class QWidget;

namespace entry {

// The plain message box of the entry dialogs: no icon, the program's title and
// an OK button. Modal, so the caller goes on only once it is answered.
void showMessage(QWidget* parent, const QString& text);

} // namespace entry
