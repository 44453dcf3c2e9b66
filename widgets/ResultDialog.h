#pragma once

#include <QDialog>

// A dialog ending with modal result 1 (OK) or 2 (cancelled): the close box
// gives 2, and so does Escape pressed while the window itself holds the focus.
// Escape in a control is that control's business; on a button it does nothing.
class ResultDialog : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

    // The window's own key handler: Escape closes with 2.
    void FormKeyDown(int key);
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
};
