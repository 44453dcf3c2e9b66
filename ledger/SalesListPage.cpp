/*
 * Builds one sales list page: a filter panel of fixed-position controls above a grid whose columns
 * and headers come from ledger::salesColumns. The three Names tables differ only in object names,
 * the combo's starting item and position, whether the combo is locked, where the grid falls in tab
 * order and which fields get Enter/Escape handling. The constructor lays the widgets out, turns
 * button clicks into the page's own signals and registers key fields with m_keyFields. eventFilter
 * turns those keys into one signal per field, and the getters at the end read the filters in the
 * form SalesLedger's queries take them.
 */
#include "ledger/SalesListPage.h"

#include "base/WorkplaceKinds.h"
#include "ledger/SalesColumns.h"
#include "store/Convert.h"
#include "widgets/DateEdit.h"
#include "widgets/StringGrid.h"

#include <QComboBox>
#include <QCompleter>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

// All workplaces: the combo starts on item 0, the empty item, and stays editable; the grid follows
// the panel in tab order; Enter and Escape are also caught in the combo and the date field.
const SalesListPage::Names SalesListPage::totalNames = {"RzPanel_TabBI2",
                                                        "RzLabel_Work",
                                                        "RzLabel_SaleDate",
                                                        "RzLabel1",
                                                        "RzComboBox_Work",
                                                        "RzDTE_SaleDate",
                                                        "RzEdit_Member",
                                                        "RzBitBtn_Search",
                                                        "RzBitBtn_Insert",
                                                        "RzBitBtn_Delete",
                                                        "SG_Total_Sales",
                                                        0,
                                                        false,
                                                        QPoint(73, 8),
                                                        false,
                                                        true};

// PC rooms: the combo is locked on item 1 and left out of tab order, the grid comes first, and
// only the staff field gets key handling.
const SalesListPage::Names SalesListPage::pcRoomNames = {"RzPanel_TabBI2_1",
                                                         "RzLabel2",
                                                         "RzLabel3",
                                                         "RzLabel4",
                                                         "RzComboBox_Work_PCroom",
                                                         "RzDTE_SaleDate_PCroom",
                                                         "RzEdit_Member_PCroom",
                                                         "RzBitBtn_Search_PCroom",
                                                         "RzBitBtn_Insert_PCroom",
                                                         "RzBitBtn_Delete_PCroom",
                                                         "SG_PCroom_Sales",
                                                         1,
                                                         true,
                                                         QPoint(73, 8),
                                                         true,
                                                         false};

// Multirooms: like the PC rooms but locked on item 2, the combo sits one pixel up and left at (72,
// 7), and the grid comes last in tab order.
const SalesListPage::Names SalesListPage::multiroomNames = {"RzPanel2",
                                                            "RzLabel5",
                                                            "RzLabel6",
                                                            "RzLabel7",
                                                            "RzComboBox_Work_Multiroom",
                                                            "RzDTE_SaleDate_Multiroom",
                                                            "RzEdit_Member_Multiroom",
                                                            "RzBitBtn_Search_Multiroom",
                                                            "RzBitBtn_Insert_Multiroom",
                                                            "RzBitBtn_Delete_Multiroom",
                                                            "SG_Multiroom_Sales",
                                                            2,
                                                            true,
                                                            QPoint(72, 7),
                                                            false,
                                                            false};

// Built once, in salesColumns order; the constructor reads headers[col] for every grid column, so
// it needs at least salesColumnCount entries.
const QStringList SalesListPage::headers = [] {
    QStringList captions;
    for (const ledger::SalesColumn& column : ledger::salesColumns)
        captions << QString::fromUtf8(column.header);
    return captions;
}();

namespace {

// Gives a widget its object name and its geometry in its parent's coordinates, and returns it with
// its own type, so a caller can assign and place it in one line.
template <typename W> W* place(W* w, const char* name, int x, int y, int width, int height)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(x, y, width, height);
    return w;
}

} // namespace

SalesListPage::SalesListPage(const Names& names, QWidget* parent) : QWidget(parent)
{
    panel = new QFrame(this);
    panel->setObjectName(QString::fromLatin1(names.panel));
    panel->setFrameShape(QFrame::Box);
    panel->setFrameShadow(QFrame::Plain);
    // The fixed height lets the layout give all the remaining height to the grid, which has
    // stretch 1.
    panel->setFixedHeight(35);

    labelWork = place(new QLabel(QStringLiteral("사업장"), panel), names.labelWork, 31, 10, 36, 13);
    labelDate =
        place(new QLabel(QStringLiteral("매출일"), panel), names.labelDate, 200, 10, 36, 13);
    labelMember =
        place(new QLabel(QStringLiteral("담당직원"), panel), names.labelMember, 370, 10, 48, 13);
    // Each label keeps its designed top-left corner but takes the size of its text.
    for (QLabel* l : {labelWork, labelDate, labelMember})
        l->adjustSize();

    comboWork =
        place(new QComboBox(panel), names.combo, names.comboPos.x(), names.comboPos.y(), 90, 21);
    comboWork->setEditable(true);
    // Typed text never becomes an item, so findText in workValue only ever matches the items added
    // here.
    comboWork->setInsertPolicy(QComboBox::NoInsert);
    // Completing "pc" to "pc방" would give a text that names no item; only an
    // exact prefix completes, so that completion yields the item's own text.
    comboWork->completer()->setCaseSensitivity(Qt::CaseSensitive);
    // An empty item for every workplace, then the types of the sales group.
    comboWork->addItem(QString(), QString());
    // Only the first salesGroupCount kinds are offered, and any without a type code is skipped, so
    // comboIndex counts the empty item plus the kinds that pass hasTypeCode.
    for (std::size_t i = 0; i < base::salesGroupCount; ++i) {
        const base::WorkplaceKind& kind = base::workplaceKinds[i];
        if (base::hasTypeCode(kind))
            comboWork->addItem(QString::fromUtf8(kind.caption), QString::fromLatin1(kind.code));
    }
    // comboIndex has to name an existing item: 0 is the empty item, 1 and 2 the first kinds kept.
    comboWork->setCurrentIndex(names.comboIndex);
    // A locked combo keeps its starting item for the life of the page and can't take focus.
    if (names.comboFixed) {
        comboWork->setEnabled(false);
        comboWork->setFocusPolicy(Qt::NoFocus);
    }

    saleDate = place(new DateEdit(panel), names.date, 242, 7, 90, 21);
    // The designed width clips the year in most fonts ("026-11-20"): the
    // field grows to its text, into the gap before the staff label.
    saleDate->resize(std::max(saleDate->width(), saleDate->sizeHint().width()), 21);
    member = place(new QLineEdit(panel), names.member, 423, 7, 90, 21);

    searchButton = place(new QPushButton(panel), names.search, 534, 4, 27, 25);
    searchButton->setIcon(QIcon(QStringLiteral(":/app/icons/search.svg")));
    searchButton->setIconSize(QSize(16, 16));
    insertButton =
        place(new QPushButton(QStringLiteral("입력"), panel), names.insert, 582, 4, 43, 25);
    deleteButton =
        place(new QPushButton(QStringLiteral("삭제"), panel), names.remove, 639, 4, 43, 25);

    // Two rows: header row 0 and one empty record row; column 0 holds the check boxes that
    // tickedIds reads.
    grid = new StringGrid(ledger::salesColumnCount, 2, this);
    grid->setObjectName(QString::fromLatin1(names.grid));
    grid->setCheckColumn(0);
    grid->setProportionalColumnSizing(true);
    for (int col = 0; col < ledger::salesColumnCount; ++col) {
        grid->setCell(col, 0, headers[col]);
        // Design widths are only the start: after a fill, autoSizeColumns resizes the columns.
        grid->setColumnWidth(col, ledger::salesColumns[std::size_t(col)].designWidth);
    }
    grid->horizontalHeader()->setFixedHeight(22);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addWidget(grid, 1);

    // Tab order inside the panel: Search, workplace, staff, Insert, Delete, date.
    QList<QWidget*> order;
    if (names.gridFirst)
        order << grid;
    order << searchButton;
    if (!names.comboFixed)
        order << comboWork;
    order << member << insertButton << deleteButton << saleDate;
    if (!names.gridFirst)
        order << grid;
    // The list is linked pair by pair. For the PC rooms this gives grid, Search, staff, Insert,
    // Delete, date.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The page does no work itself; SalesPages::wire connects these signals to handlers.
    connect(searchButton, &QPushButton::clicked, this, &SalesListPage::searchRequested);
    connect(insertButton, &QPushButton::clicked, this, &SalesListPage::insertRequested);
    connect(deleteButton, &QPushButton::clicked, this, &SalesListPage::deleteRequested);

    // The staff field is watched on every page; the combo and the date only where filterKeys is
    // set.
    m_keyFields.watch(member, this);
    if (names.filterKeys) {
        m_keyFields.watch(comboWork, this);
        m_keyFields.watch(saleDate, this);
    }
}

bool SalesListPage::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses are inspected; everything else goes to the base filter.
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    QWidget* field = m_keyFields.fieldOf(watched);
    // Only Enter, Return and Escape in a watched field are taken. fieldOf maps the object that
    // received the key back to its field, so other keys and objects pass through.
    if (!field || (key != Qt::Key_Escape && key != Qt::Key_Return && key != Qt::Key_Enter))
        return QWidget::eventFilter(watched, event);
    // The key never reaches the date field, which would otherwise take a
    // half-typed date (2014-1-7) as shown before a search reads it.
    if (key != Qt::Key_Escape)
        saleDate->interpretText();
    if (field == comboWork)
        emit workKeyDown(key);
    else if (field == saleDate)
        emit dateKeyDown(key);
    else
        emit memberKeyDown(key);
    // Returning true consumes the key, so the field itself never receives it.
    return true;
}

QString SalesListPage::workValue() const
{
    // A typed text with no matching item, such as " abc ", gives "abc". The empty item's value is
    // empty, so it also gives its own text, empty, which means every workplace.
    const QString text = comboWork->currentText();
    // Match is exact and case-sensitive, in line with the completer, so a text differing only in
    // case is passed on as typed.
    const int i = comboWork->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    const QString value = i >= 0 ? comboWork->itemData(i).toString() : QString();
    return (value.isEmpty() ? text : value).trimmed();
}

QString SalesListPage::workText() const
{
    // SalesLedger::search uses this as the total row's caption and puts its own word in when it is
    // empty.
    return comboWork->currentText().trimmed();
}

QString SalesListPage::compactDate() const
{
    // The date's text is only read after interpretText, which eventFilter calls on Enter.
    return store::compactDate(saleDate->date());
}

QString SalesListPage::memberName() const
{
    return member->text().trimmed();
}
