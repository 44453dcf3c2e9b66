#pragma once

#include "entry/TForm_Sales.h"
#include "entry/TForm_Spend.h"
#include "support/Modal.h"
#include "widgets/StringGrid.h"

#include <QMap>
#include <QStringList>

namespace spendlines {

using Rows = QMap<int, QStringList>; // grid row -> content, amount, remark

// Runs the sales dialog's expense button; inside the expense list the grid
// rows given are typed over what it shows, and `close` picks OK (1), Cancel
// (2) or the close box (0).
inline void edit(TForm_Sales* dialog, const Rows& rows, int close = 1)
{
    auto watch = modal::whenShown([&](QWidget*) {
        for (auto it = rows.begin(); it != rows.end(); ++it)
            for (int col = 0; col < 3; ++col)
                Form_Spend->SG_Spend->setCell(col + 1, it.key(), it.value().value(col));
        if (close == 1)
            Form_Spend->RzBitBtn1Click();
        else if (close == 2)
            Form_Spend->RzBitBtn2Click();
        else
            Form_Spend->close();
    });
    dialog->RzBitBtn_AddSpendClick();
}

} // namespace spendlines
