/*
 * Builds the main window's client area from the tables below. Both panels share one grid cell, and
 * the main page control holds a sheet per section; each sheet gets a group bar and a page control,
 * which is then filled with its pages. The action lists come next, then the groups and their
 * items: each item with an action is registered by name, remembers its page and calls its handler
 * on the owner. Every object goes into m_named, so the build order matters, because a lookup of
 * something not yet built finds nothing. Afterwards the typed getters, actionOf and bringForward
 * serve the owner.
 */
#include "app/ClientArea.h"

#include "app/TForm_Main.h"
#include "base/WorkplaceKinds.h"
#include "widgets/GroupBar.h"
#include "widgets/GroupBarGroup.h"
#include "widgets/PageControl.h"

#include <QAction>
#include <QActionGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// The sections of the main page control, in order, and the page each shows
// first.
struct Section
{
    const char* suffix;
    const char* firstPage;
};

// HR is index 0, so the setCurrentIndex(0) at the end opens the HR sheet. BI opens on
// TabSheet_BI2_2, the list of kind 2 (MultiroomSales in AccessRules).
constexpr Section sections[] = {
    {"HR", "TabSheet_HR1_1"},
    {"BI", "TabSheet_BI2_2"},
    {"CRM", "TabSheet_CRM1_1"},
};

// The pages of each section's page control, in their order. The sales list
// pages get a layout for the list that goes into them.
struct Page
{
    const char* section;
    const char* name;
    bool salesList;
};

// Each page is added to its section's control in table order, which becomes its tab order. Lookups
// go by name, so placing BI1_5 and BI1_0 after the sales lists changes only their tab index.
// TabSheet_BI1_0 to BI1_5 and TabSheet_BI2_0 to BI2_2 must be listed here, because items() builds
// those names from the kind index.
constexpr Page pages[] = {
    {"HR", "TabSheet_HR1_1", false},    {"HR", "TabSheet_HR1_2", false},
    {"HR", "TabSheet_HR1_3", false},    {"BI", "TabSheet_BI1_1", false},
    {"BI", "TabSheet_BI1_2", false},    {"BI", "TabSheet_BI1_3", false},
    {"BI", "TabSheet_BI1_4", false},    {"BI", "TabSheet_BI2_0", true},
    {"BI", "TabSheet_BI2_1", true},     {"BI", "TabSheet_BI2_2", true},
    {"BI", "TabSheet_BI1_5", false},    {"BI", "TabSheet_BI1_0", false},
    {"BI", "TabSheet_BI_Empty", false}, {"CRM", "TabSheet_CRM1_1", false},
};

// Each name becomes a QActionGroup owned by the window, holding the actions of the items that name
// it.
constexpr const char* actionLists[] = {"ActionList_HR1", "ActionList_BI1", "ActionList_BI2",
                                       "ActionList_CRM1"};

// The groups of the group bars, top to bottom; an open height of 0 keeps the
// default.
struct Group
{
    const char* section;
    const char* name;
    const char* caption;
    int openHeight;
};

// Each group is added to its section's group bar in table order. Its items are those of items()
// that carry its name.
constexpr Group groups[] = {
    {"HR", "RzGroup_HR1", "인사관리", 87},      {"HR", "RzGroup_HR2", "근태관리", 0},
    {"HR", "RzGroup_HR3", "급여관리", 0},       {"BI", "RzGroup_BI1", "진행사업", 147},
    {"BI", "RzGroup_BI3", "매출관리", 127},     {"CRM", "RzGroup_CRM1", "고객정보", 107},
    {"CRM", "RzGroup_CRM2", "고객투자관리", 0},
};

// The named handlers of the workplace kinds' business overview items, in the
// kinds' order.
constexpr std::array<ClientArea::Handler, base::workplaceKindCount> overviewHandlers = {
    &TForm_Main::Action_TotalExecute,     &TForm_Main::Action_PCroomExecute,
    &TForm_Main::Action_MultiroomExecute, &TForm_Main::Action_CoffeeShopExecute,
    &TForm_Main::Action_MarketExecute,    &TForm_Main::Action_RentPCExecute,
};

// The named handlers of the sales group's items, in the kinds' order; a kind
// without a sales list of its own has none.
constexpr std::array<ClientArea::Handler, base::salesGroupCount> salesHandlers = {
    &TForm_Main::Action_Total_SalesExecute,
    &TForm_Main::Action_PCroom_SalesExecute,
    &TForm_Main::Action_Multiroom_SalesExecute,
    nullptr,
    nullptr,
};

// One item of a group: its action in an action list (none: an item that
// does nothing), the page the action brings forward and its named handler
// (none: nothing).
struct Item
{
    QString group;
    QString list;
    QString action;
    QString caption;
    QString page;
    ClientArea::Handler handler = nullptr;
};

// Lists every item. The constructor keeps this order within each group. An overview item gets its
// page and handler from the kind index; kind 3, for example, gives Action_<name>, TabSheet_BI1_3
// and overviewHandlers[3].
QList<Item> items()
{
    QList<Item> items = {
        {"RzGroup_HR1", "ActionList_HR1", "Action_HRInfo", "인사기본정보", "TabSheet_HR1_1",
         &TForm_Main::Action_HRInfoExecute},
        {"RzGroup_HR1", "ActionList_HR1", "Action_PersonInfo", "개인정보관리", "TabSheet_HR1_2",
         &TForm_Main::Action_PersonInfoExecute},
        {"RzGroup_HR1", "ActionList_HR1", "Action_Certificate", "제증명관리", "TabSheet_HR1_3",
         &TForm_Main::Action_CertificateExecute},
    };
    // A business overview for every workplace kind, a sales item for every
    // kind of the sales group, with the list of those that have one.
    for (std::size_t i = 0; i < base::workplaceKindCount; ++i) {
        const base::WorkplaceKind& kind = base::workplaceKinds[i];
        items.append({"RzGroup_BI1", "ActionList_BI1",
                      QStringLiteral("Action_") + QLatin1String(kind.name),
                      QString::fromUtf8(kind.caption), QStringLiteral("TabSheet_BI1_%1").arg(i),
                      overviewHandlers[i]});
    }
    for (std::size_t i = 0; i < base::salesGroupCount; ++i) {
        const base::WorkplaceKind& kind = base::workplaceKinds[i];
        // Checked here rather than at compile time: with the sanitizers a
        // member pointer's comparison is no constant expression.
        if ((salesHandlers[i] != nullptr) != kind.salesList)
            qFatal("the sales handlers do not follow the kinds' sales lists");
        // A kind without a sales list still gets a named action, but with no page and no handler.
        // Triggering it does nothing, yet the window can still enable it by name.
        items.append({"RzGroup_BI3", "ActionList_BI2",
                      QStringLiteral("Action_%1_Sales").arg(QLatin1String(kind.name)),
                      QString::fromUtf8(kind.caption),
                      kind.salesList ? QStringLiteral("TabSheet_BI2_%1").arg(i) : QString(),
                      salesHandlers[i]});
    }
    // One action with neither page nor handler, then three items without an action, which the
    // constructor adds as plain items that do nothing.
    items.append({"RzGroup_CRM1", "ActionList_CRM1", "Action1", "Action1", QString()});
    for (const char* caption : {"Item2", "Item3", "Item4"})
        items.append(
            {"RzGroup_CRM1", QString(), QString(), QString::fromLatin1(caption), QString()});
    return items;
}

template <typename T> T* withName(T* object, const QString& name)
{
    object->setObjectName(name);
    return object;
}

} // namespace

ClientArea::ClientArea(QWidget* client, TForm_Main* owner)
    : homePanel(withName(new QFrame(client), QStringLiteral("RzPanel0"))),
      sectionPanel(withName(new QFrame(client), QStringLiteral("RzPanel1")))
{
    auto* grid = new QGridLayout(client);
    grid->setContentsMargins(0, 0, 0, 0);
    // Both panels share cell 0,0 and overlap, so the window shows one or the other through their
    // visibility.
    grid->addWidget(homePanel, 0, 0);
    grid->addWidget(sectionPanel, 0, 0);
    auto* panelLayout = new QVBoxLayout(sectionPanel);
    panelLayout->setContentsMargins(1, 1, 1, 1);

    QTabWidget* main =
        withName(new PageControl(sectionPanel), QStringLiteral("RzPageControl_Main"));
    panelLayout->addWidget(main);
    // m_controls starts with the main control, and buildSection appends each section's control in
    // order.
    m_controls.append(main);
    m_named.insert(main->objectName(), main);
    QList<QWidget*> sheets;
    for (const Section& section : sections) {
        const QString name = QStringLiteral("TabSheet_") + QLatin1String(section.suffix);
        QWidget* sheet = withName(new QWidget(main), name);
        main->addTab(sheet, name);
        m_named.insert(name, sheet);
        sheets.append(sheet);
    }
    // Runs after all sheets exist. Each call registers the RzGroupBar_ and RzPageControl_ names
    // that the following loops look up.
    for (qsizetype i = 0; i < sheets.size(); ++i)
        buildSection(sheets[i], QLatin1String(sections[i].suffix));

    // Depends on buildSection having run: control() finds the section's page control by name.
    for (const Page& entry : pages) {
        const QString name = QString::fromLatin1(entry.name);
        QTabWidget* control =
            this->control(QStringLiteral("RzPageControl_") + QLatin1String(entry.section));
        QWidget* page = withName(new QWidget(control), name);
        control->addTab(page, name);
        m_named.insert(name, page);
        m_controlOf.insert(page, control);
        if (entry.salesList)
            (new QVBoxLayout(page))->setContentsMargins(0, 0, 0, 0);
    }

    for (const char* name : actionLists) {
        auto* list = withName(new QActionGroup(owner), QString::fromLatin1(name));
        // With no exclusion, checking one action never unchecks another in the same list.
        list->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
        m_named.insert(list->objectName(), list);
    }

    const QList<Item> all = items();
    // Every item is scanned for each group, so items keep the order of items() within their group.
    for (const Group& entry : groups) {
        const QString name = QString::fromLatin1(entry.name);
        GroupBarGroup* group =
            named<GroupBar>(QStringLiteral("RzGroupBar_") + QLatin1String(entry.section))
                ->addGroup(name, QString::fromUtf8(entry.caption));
        m_named.insert(name, group);
        if (entry.openHeight > 0)
            group->setOpenHeight(entry.openHeight);
        for (const Item& item : all) {
            if (item.group != name)
                continue;
            // An item without an action is only a caption in its group.
            if (item.action.isEmpty()) {
                group->addItem(item.caption);
                continue;
            }
            auto* action = withName(new QAction(item.caption, actionList(item.list)), item.action);
            m_named.insert(item.action, action);
            if (!item.page.isEmpty())
                m_pageOf.insert(action, page(item.page));
            if (item.handler) {
                m_handlers.append({item.handler, action});
                // The owner is the connection's context, so the connection ends with the window.
                // The handler receives the action itself as its sender.
                QObject::connect(
                    action, &QAction::triggered, owner,
                    [owner, action, handler = item.handler] { (owner->*handler)(action); });
            }
            group->addActionItem(action);
        }
    }

    // Each section control opens on its designed first page.
    for (const Section& section : sections) {
        control(QStringLiteral("RzPageControl_") + QLatin1String(section.suffix))
            ->setCurrentWidget(page(QString::fromLatin1(section.firstPage)));
    }
    main->setCurrentIndex(0);
    // The tab bars are hidden, so pages change only through group items and the toolbar.
    for (QTabWidget* c : std::as_const(m_controls))
        c->tabBar()->hide();
}

void ClientArea::buildSection(QWidget* sheet, const QString& suffix)
{
    auto* sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    QFrame* panel = withName(new QFrame(sheet), QStringLiteral("RzPanel_") + suffix);
    sheetLayout->addWidget(panel);

    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    GroupBar* bar = withName(new GroupBar(panel), QStringLiteral("RzGroupBar_") + suffix);
    bar->setFixedWidth(160);
    layout->addWidget(bar);
    m_named.insert(bar->objectName(), bar);
    QTabWidget* pageControl =
        withName(new PageControl(panel), QStringLiteral("RzPageControl_") + suffix);
    layout->addWidget(pageControl, 1);
    m_named.insert(pageControl->objectName(), pageControl);
    m_controls.append(pageControl);
}

// qobject_cast gives null for a missing name or for an object of another type. Q_ASSERT_X stops on
// that in debug builds.
template <typename T> T* ClientArea::named(const QString& name) const
{
    auto* object = qobject_cast<T*>(m_named.value(name));
    Q_ASSERT_X(object, "ClientArea", qPrintable(name));
    return object;
}

QTabWidget* ClientArea::control(const QString& name) const
{
    return named<QTabWidget>(name);
}

QWidget* ClientArea::page(const QString& name) const
{
    return named<QWidget>(name);
}

QActionGroup* ClientArea::actionList(const QString& name) const
{
    return named<QActionGroup>(name);
}

QAction* ClientArea::action(const QString& name) const
{
    return named<QAction>(name);
}

GroupBarGroup* ClientArea::group(const QString& name) const
{
    return named<GroupBarGroup>(name);
}

QAction* ClientArea::actionOf(Handler handler) const
{
    // Linear search over the pairs recorded in the constructor. Each handler in the tables appears
    // once, and null handlers are never recorded.
    for (const auto& [named, action] : m_handlers) {
        if (named == handler)
            return action;
    }
    Q_ASSERT_X(false, "ClientArea", "a handler without an action");
    return nullptr;
}

void ClientArea::bringForward(const QAction* action) const
{
    // An unknown or null action, or an action without a page, finds no page and changes nothing.
    // Every page in m_pageOf comes from the pages table, so it always has its control.
    if (QWidget* page = m_pageOf.value(action))
        m_controlOf.value(page)->setCurrentWidget(page);
}
