#pragma once

#include <QObject>

class QFileDialog;
class QWidget;
class StringGrid;

// Saves a sales list as an Excel 97-2003 workbook: row 1 empty, row 2 the
// headers, then the list's rows with the total row last; the check box column
// is left out. An existing workbook keeps its sheets and gains the list.
class SalesExport : public QObject
{
    Q_OBJECT
public:
    explicit SalesExport(QWidget* dialogParent, QObject* parent = nullptr);

    // Asks for the file, writes the grid, offers to open the file.
    void run(const StringGrid* grid);

    // Writes the grid into the workbook at path (a new one, or added to an
    // existing one), reading its rows as the file is written. Raises
    // base::Failure with the reason when it cannot.
    static void write(const StringGrid* grid, const QString& path);

    // The save dialog, made on first use: a file dialog takes long to build,
    // and the program would build it before its sign-in could show.
    QFileDialog* saveDialog();

private:
    QWidget* m_dialogParent;
    QFileDialog* m_saveDialog = nullptr;
};
