#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>

// Answers the next message box that a handler shows modally: presses the given
// button as soon as the box is up and records its title and text.
class ModalAnswer
{
public:
    explicit ModalAnswer(QMessageBox::StandardButton button);
    bool shown() const { return m_shown; }
    QString title() const { return m_title; }
    QString text() const { return m_text; }
    QMessageBox::StandardButton defaultButton() const { return m_default; }

private:
    void poll();
    QMessageBox::StandardButton m_button;
    bool m_shown = false;
    QString m_title;
    QString m_text;
    QMessageBox::StandardButton m_default = QMessageBox::NoButton;
    QObject m_guard; // ends the polling when the answer goes
};
