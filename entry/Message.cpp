/*
 * Shows the entry dialogs' plain modal box, with the program's caption and one OK button.
 */
#include "entry/Message.h"

#include "base/Caption.h"

#include <QMessageBox>

namespace entry {

void showMessage(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, base::boxCaption(), text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace entry
