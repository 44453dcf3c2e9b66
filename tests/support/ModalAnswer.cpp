#include "support/ModalAnswer.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

ModalAnswer::ModalAnswer(QMessageBox::StandardButton button) : m_button(button)
{
    poll();
}

void ModalAnswer::poll()
{
    QTimer::singleShot(10, &m_guard, [this] {
        if (m_shown)
            return;
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            poll();
            return;
        }
        m_shown = true;
        m_title = box->windowTitle();
        m_text = box->text();
        if (QPushButton* def = box->defaultButton())
            m_default = box->standardButton(def);
        if (QAbstractButton* b = box->button(m_button))
            b->click();
        else
            box->reject();
    });
}
