/*
 * Installs the Fusion style and a light palette for the whole application, so widgets take the
 * same colours whatever the desktop theme.
 */
#include "app/Skin.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

void applySkin()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xee, 0xf0, 0xf3));
    palette.setColor(QPalette::WindowText, QColor(0x1e, 0x22, 0x28));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xf5, 0xf7, 0xfa));
    palette.setColor(QPalette::Text, QColor(0x1e, 0x22, 0x28));
    palette.setColor(QPalette::Button, QColor(0xf2, 0xf4, 0xf7));
    palette.setColor(QPalette::ButtonText, QColor(0x1e, 0x22, 0x28));
    palette.setColor(QPalette::Dark, QColor(0xa9, 0xb1, 0xbc));
    palette.setColor(QPalette::Highlight, QColor(0x3b, 0x7d, 0xd8));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // Tooltips keep a pale yellow background with black text.
    palette.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xe1));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    // Setting a role colours every group: disabled controls must still look disabled.
    const QColor disabledText(0x9a, 0xa0, 0xa8);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    // Disabled fields get a grey base just darker than the enabled white, so an input that cannot
    // be edited reads as such.
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0xf3, 0xf4, 0xf6));
    QApplication::setPalette(palette);
}
