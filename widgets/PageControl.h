#pragma once

#include <QTabWidget>

// Pages whose tabs are never shown: a page comes forward only when the
// program brings it, through the navigation the access rules govern. So
// the keys with which a tab widget steps through its pages (Ctrl+Tab,
// Ctrl+Shift+Tab) do nothing here, also when they arrive from a page's
// controls; a tab widget inside a page still takes them for its own tabs.
class PageControl : public QTabWidget
{
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
