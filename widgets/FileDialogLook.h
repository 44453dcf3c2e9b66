#pragma once

class QFileDialog;

// Qt's own file dialog as the rest of the program reads: the dates and kinds
// of its detail view in the program's Korean rather than the system's locale
// ("13 Dec…" cut by its column, "Folder"), and every column but the name as
// wide as its caption and its widest entry.
void setFileDialogLook(QFileDialog* dialog);
