#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <utility>

class GroupBarGroup;
class QAction;
class QActionGroup;
class QFrame;
class QObject;
class QTabWidget;
class QWidget;
class TForm_Main;

// The main window's client area, built from tables: the home panel, and the
// section panel with the main page control whose pages are the sections
// (HR, business, customers), each a group bar beside a page control with its
// pages in order. The groups' items run actions of the action lists of
// `owner`; an action that brings a page forward knows its page and triggers
// its own named handler of `owner`, one that has none does nothing. Every
// control carries its designed object name and is found by it.
class ClientArea
{
public:
    using Handler = void (TForm_Main::*)(QObject*);

    ClientArea(QWidget* client, TForm_Main* owner);

    QFrame* const homePanel;    // RzPanel0
    QFrame* const sectionPanel; // RzPanel1

    // RzPageControl_Main, then the sections' page controls in order.
    const QList<QTabWidget*>& controls() const { return m_controls; }

    QTabWidget* control(const QString& name) const;
    QWidget* page(const QString& name) const;
    QActionGroup* actionList(const QString& name) const;
    QAction* action(const QString& name) const;
    GroupBarGroup* group(const QString& name) const;

    // The action whose named handler is `handler`.
    QAction* actionOf(Handler handler) const;

    // Makes the page of the action the current page of its page control;
    // nothing for an action without a page.
    void bringForward(const QAction* action) const;

private:
    template <typename T> T* named(const QString& name) const;
    void buildSection(QWidget* sheet, const QString& suffix);

    QHash<QString, QObject*> m_named;
    QList<QTabWidget*> m_controls;
    QHash<const QAction*, QWidget*> m_pageOf;       // the page an action brings forward
    QHash<const QWidget*, QTabWidget*> m_controlOf; // the page control of a page
    QList<std::pair<Handler, QAction*>> m_handlers; // the action of each named handler
};
