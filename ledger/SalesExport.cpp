#include "ledger/SalesExport.h"

#include "base/Failure.h"
#include "base/WholeNumber.h"
#include "ledger/SalesColumns.h"
#include "store/Busy.h"
#include "widgets/FileDialogLook.h"
#include "widgets/FileOffer.h"
#include "widgets/StringGrid.h"
#include "xls/ErrorMessage.h"
#include "xls/Workbook.h"

#include <QFileDialog>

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

SalesExport::SalesExport(QWidget* dialogParent, QObject* parent)
    : QObject(parent), m_dialogParent(dialogParent)
{
}

QFileDialog* SalesExport::saveDialog()
{
    if (!m_saveDialog) {
        m_saveDialog = new QFileDialog(m_dialogParent);
        m_saveDialog->setObjectName(QStringLiteral("SaveDialog1"));
        m_saveDialog->setAcceptMode(QFileDialog::AcceptSave);
        m_saveDialog->setFileMode(QFileDialog::AnyFile);
        m_saveDialog->setDefaultSuffix(QStringLiteral("xls"));
        m_saveDialog->setOption(QFileDialog::DontConfirmOverwrite, true);
        setFileDialogLook(m_saveDialog);
    }
    return m_saveDialog;
}

void SalesExport::write(const StringGrid* grid, const QString& path)
{
    store::BusyScope busy;
    base::failureFrom<xls::Error>(
        [&] {
            GridRows rows(grid);
            xls::exportList(QFile::encodeName(path).toStdString(), sheetName, rows, 2);
        },
        xls::koreanMessage);
}

void SalesExport::run(const StringGrid* grid)
{
    if (!grid)
        return;
    QFileDialog* dialog = saveDialog();
    if (dialog->exec() != QDialog::Accepted)
        return;
    const QStringList files = dialog->selectedFiles();
    if (files.isEmpty())
        return;
    const QString path = files.first();
    write(grid, path);
    // The dialog offers the same file next time.
    dialog->selectFile(path);
    offerToOpenFile(m_dialogParent, path);
}
