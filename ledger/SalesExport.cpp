#include "ledger/SalesExport.h"

#include "base/Failure.h"
#include "base/WholeNumber.h"
#include "ledger/SalesColumns.h"
#include "store/Busy.h"
#include "widgets/FileDialogLook.h"
#include "widgets/StringGrid.h"
#include "xls/ErrorMessage.h"
#include "xls/Workbook.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace {

const char* const sheetName = "매출";

// The grid as its sheet has it: row 1 empty, then the grid's rows without
// the check box column. Each row is made when the export asks for it, so a
// long list is never held a second time.
class GridRows : public xls::RowSource
{
public:
    explicit GridRows(const StringGrid* grid) : m_grid(grid) {}

    std::size_t rowCount() const override { return std::size_t(m_grid->rowCount()) + 1; }

    const std::vector<xls::Cell>& row(std::size_t index) override
    {
        m_cells.clear();
        if (index == 0)
            return m_cells;
        const int row = int(index - 1);
        // Amounts become numbers, so that a spreadsheet can sum them.
        for (int col = 1; col < m_grid->colCount(); ++col)
            m_cells.push_back(
                cellOf(m_grid->cell(col, row), row > 0 && ledger::isAmountColumn(col)));
        return m_cells;
    }

private:
    static xls::Cell cellOf(const QString& text, bool amount)
    {
        if (text.isEmpty())
            return {};
        if (amount) {
            // Sums of a long list may exceed 32 bits.
            if (const auto n = base::parseInt64(text))
                return double(*n);
        }
        return text.toStdU16String();
    }

    const StringGrid* m_grid;
    std::vector<xls::Cell> m_cells;
};

} // namespace

SalesExport::SalesExport(QWidget* dialogParent, QObject* parent) : QObject(parent)
{
    SaveDialog1 = new QFileDialog(dialogParent);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    SaveDialog1->setDefaultSuffix(QStringLiteral("xls"));
    SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite, true);
    setFileDialogLook(SaveDialog1);
}

void SalesExport::write(const StringGrid* grid, const QString& path)
{
    store::BusyScope busy;
    try {
        GridRows rows(grid);
        xls::exportList(QFile::encodeName(path).toStdString(), sheetName, rows, 2);
    } catch (const xls::Error& e) {
        throw base::Failure(QString::fromStdString(xls::koreanMessage(e)));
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

    // Owned by the window of the save dialog, as every box of the program is
    // owned by a window: a box without one counts as a window of its own.
    QMessageBox question(QMessageBox::NoIcon, QStringLiteral("확인"),
                         QStringLiteral("파일을 오픈하시겠습니까?"),
                         QMessageBox::Ok | QMessageBox::Cancel, SaveDialog1->parentWidget());
    question.setDefaultButton(QMessageBox::Cancel);
    if (question.exec() == QMessageBox::Ok)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
