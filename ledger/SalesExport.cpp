#include "ledger/SalesExport.h"

#include "store/Busy.h"
#include "store/Convert.h"
#include "store/Failure.h"
#include "widgets/StringGrid.h"
#include "xls/Workbook.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

namespace {

// Amount columns become numbers, so that a spreadsheet can sum them.
bool isAmountColumn(int col)
{
    return col == 7 || col == 8 || col == 9 || col == 10 || col == 12 || col == 13;
}

const char* const sheetName = "매출";

} // namespace

SalesExport::SalesExport(QWidget* dialogParent, QObject* parent) : QObject(parent)
{
    SaveDialog1 = new QFileDialog(dialogParent);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    SaveDialog1->setDefaultSuffix(QStringLiteral("xls"));
    SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite, true);
}

xls::Sheet SalesExport::sheetOf(const StringGrid* grid)
{
    xls::Sheet sheet;
    sheet.name = sheetName;
    sheet.rows.reserve(std::size_t(grid->rowCount()) + 1);
    sheet.rows.emplace_back(); // row 1 stays empty
    const int cols = grid->colCount();
    for (int row = 0; row < grid->rowCount(); ++row) {
        std::vector<xls::Cell> cells;
        cells.reserve(std::size_t(cols - 1));
        for (int col = 1; col < cols; ++col) {
            const QString text = grid->cell(col, row);
            if (text.isEmpty()) {
                cells.emplace_back();
                continue;
            }
            if (row > 0 && isAmountColumn(col)) {
                if (const auto n = store::parseInt(text)) {
                    cells.emplace_back(double(*n));
                    continue;
                }
                // Sums of a long list may exceed 32 bits.
                bool ok = false;
                const qlonglong big = text.toLongLong(&ok);
                if (ok) {
                    cells.emplace_back(double(big));
                    continue;
                }
            }
            cells.emplace_back(text.toStdU16String());
        }
        sheet.rows.push_back(std::move(cells));
    }
    return sheet;
}

void SalesExport::write(const StringGrid* grid, const QString& path)
{
    store::BusyScope busy;
    try {
        const std::string target = QFile::encodeName(path).toStdString();
        std::vector<std::string> taken;
        if (QFileInfo::exists(path))
            taken = xls::sheetNames(target);
        xls::exportSheets(target, xls::splitIntoSheets(sheetOf(grid), 2, taken));
    } catch (const xls::Error& e) {
        throw store::Failure(QString::fromUtf8(e.what()));
    }
}

void SalesExport::run(const StringGrid* grid)
{
    if (!grid || SaveDialog1->exec() != QDialog::Accepted)
        return;
    const QStringList files = SaveDialog1->selectedFiles();
    if (files.isEmpty())
        return;
    const QString path = files.first();
    write(grid, path);
    // The dialog offers the same file next time.
    SaveDialog1->selectFile(path);

    QMessageBox question(QMessageBox::NoIcon, QStringLiteral("확인"),
                         QStringLiteral("파일을 오픈하시겠습니까?"),
                         QMessageBox::Ok | QMessageBox::Cancel);
    question.setDefaultButton(QMessageBox::Cancel);
    if (question.exec() == QMessageBox::Ok)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
