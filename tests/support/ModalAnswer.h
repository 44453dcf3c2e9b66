#pragma once

#include "support/Modal.h"

#include <QMessageBox>
#include <QString>

// Answers the next message box that a handler shows modally: presses the given
// button as soon as the box is up and records its title and text.
class ModalAnswer
{
public:
    explicit ModalAnswer(QMessageBox::StandardButton button);
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    bool shown() const { return m_shown; }
    QString title() const { return m_title; }
    QString text() const { return m_text; }
    QMessageBox::StandardButton defaultButton() const { return m_default; }
    // The window that owned the box.
    const QWidget* owner() const { return m_owner; }

private:
    bool answer();
    QMessageBox::StandardButton m_button;
    bool m_shown = false;
    QString m_title;
    QString m_text;
    QMessageBox::StandardButton m_default = QMessageBox::NoButton;
    const QWidget* m_owner = nullptr;
    modal::Watch m_watch; // last: the watching ends before the answer goes
};
