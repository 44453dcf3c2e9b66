#include "widgets/FileDialogLook.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

namespace {

// Qt's file system model writes its dates in the system locale, whatever
// the program's own, and names the kinds of entries in English where Qt's
// Korean translation has no words for them ("Folder", "xls File"); the proxy
// writes both as the program does.
class KoreanDetails : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // The detail view's columns of kinds and of modification dates.
    static constexpr int kindColumn = 2;
    static constexpr int dateColumn = 3;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == dateColumn)
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        if (index.column() == kindColumn) {
            if (files->isDir(source))
                return QStringLiteral("폴더");
            const QString suffix = files->fileInfo(source).suffix();
            return suffix.isEmpty() ? QStringLiteral("파일") : suffix + QStringLiteral(" 파일");
        }
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

void setFileDialogLook(QFileDialog* dialog)
{
    // The native dialog of a desktop has a look of its own.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setProxyModel(new KoreanDetails(dialog));
    if (auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column <= KoreanDetails::dateColumn; ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}
