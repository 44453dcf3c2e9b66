/*
 * Makes a temporary folder with one file of a known modification time and opens a save dialog that
 * setFileDialogLook() styles, in detail view. It then checks that the date column uses the default
 * Korean locale's short format, that the type column is in Korean, and that columns 1 to 3 are
 * wide enough for their caption and their entry.
 */
#include "widgets/FileDialogLook.h"

#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

// The file dialog of the exports in the program's Korean locale, whatever
// the system's (the tests run under C.UTF-8).
class TestFileDialogLook : public QObject
{
    Q_OBJECT

private slots:
    // QLocale::setDefault() affects the QLocale() objects made after it, both the dialog's and the
    // one the expected text comes from.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea)); }

    void datesInTheProgramsLocaleAndColumnsWhole()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile file(folder.filePath(QStringLiteral("매출관리_2026-12.xls")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QDateTime modified(QDate(2026, 12, 13), QTime(17, 55));
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        file.close();

        QFileDialog dialog;
        setFileDialogLook(&dialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setViewMode(QFileDialog::Detail);
        dialog.setDirectory(folder.path());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(details);
        const QAbstractItemModel* files = details->model();
        // QTRY because the dialog's model lists the folder in the background, so the row comes in
        // later.
        QTRY_COMPARE(files->rowCount(details->rootIndex()), 1);
        // In the dialog's file system model, column 3 is the date modified and column 2 the type.
        const QModelIndex date = files->index(0, 3, details->rootIndex());
        QCOMPARE(date.data().toString(), QLocale().toString(modified, QLocale::ShortFormat));
        // An English month name would mean the system's C locale was used instead of the default.
        QVERIFY2(!date.data().toString().contains(QStringLiteral("Dec")),
                 qPrintable(date.data().toString()));
        QCOMPARE(date.siblingAtColumn(2).data().toString(), QStringLiteral("xls 파일"));
        // Neither a caption nor an entry is cut.
        QHeaderView* header = details->header();
        // QTRY because the view resizes its sections only after the rows are in.
        for (int column = 1; column <= 3; ++column) {
            QTRY_VERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column),
                         qPrintable(QString::number(column)));
            QTRY_VERIFY2(header->sectionSize(column) >=
                             details->sizeHintForIndex(date.siblingAtColumn(column)).width(),
                         qPrintable(QString::number(column)));
        }
    }
};

QTEST_MAIN(TestFileDialogLook)
#include "tst_filedialoglook.moc"
