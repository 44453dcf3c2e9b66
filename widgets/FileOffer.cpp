/*
 * Asks in a modal box owned by `owner` whether to open the file, and opens it by its local URL
 * only on OK.
 */
#include "widgets/FileOffer.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

void offerToOpenFile(QWidget* owner, const QString& path)
{
    QMessageBox question(QMessageBox::NoIcon, QStringLiteral("확인"),
                         QStringLiteral("파일을 오픈하시겠습니까?"),
                         QMessageBox::Ok | QMessageBox::Cancel, owner);
    // Enter alone leaves the file unopened.
    question.setDefaultButton(QMessageBox::Cancel);
    if (question.exec() == QMessageBox::Ok)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
