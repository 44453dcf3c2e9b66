/*
 * The Watch polls for any active modal message box, copies its title, text, parent and default
 * button, then clicks m_button, or rejects the box when it has no such button.
 */
#include "support/ModalAnswer.h"

#include <QApplication>
#include <QPushButton>

ModalAnswer::ModalAnswer(QMessageBox::StandardButton button)
    : m_button(button), m_watch(modal::poll([this] { return answer(); }))
{
}

bool ModalAnswer::answer()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box)
        return false;
    m_shown = true;
    m_title = box->windowTitle();
    m_text = box->text();
    m_owner = box->parentWidget();
    if (QPushButton* def = box->defaultButton())
        m_default = box->standardButton(def);
    if (QAbstractButton* b = box->button(m_button))
        b->click();
    else
        box->reject();
    return true;
}
