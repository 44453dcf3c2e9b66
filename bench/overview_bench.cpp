// The business overview at scale: a month of one page, from the refresh to
// the painted calendar with the work the refresh left for the event loop
// done, and the month's PDF report. The window is built and settled first,
// as it is when somebody asks for a month.
//   bench_overview DATABASE PORT YYYY-MM          prints the figures
//   bench_overview DATABASE PORT YYYY-MM --sql    prints the month's statement
#include "overview/MonthOverview.h"
#include "overview/OverviewBoard.h"
#include "overview/OverviewPage.h"
#include "overview/OverviewReport.h"
#include "overview/OverviewStatements.h"
#include "store/Connection.h"
#include "store/Query.h"
#include "store/Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QDate month = QDate::fromString(args.value(3) + QStringLiteral("-01"), Qt::ISODate);
    if (args.size() < 4 || !month.isValid()) {
        std::fprintf(stderr, "usage: bench_overview DATABASE PORT YYYY-MM [--sql]\n");
        return 2;
    }
    if (args.value(4) == QStringLiteral("--sql")) {
        std::printf("%s\n", qPrintable(overview::monthSql(overview::BusinessKind::All, month, {})));
        return 0;
    }
    store::Settings settings = store::settings();
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = args[2].toUInt();
    settings.name = args[1];
    store::setSettings(settings);

    store::Connection connection;
    store::Query query(&connection);
    connection.configureFromSettings();
    connection.open();
    QLabel status;
    QWidget window;
    window.resize(1200, 800);
    overview::OverviewBoard board(
        &connection, &query, &status,
        {&window, new QWidget, new QWidget, new QWidget, new QWidget, new QWidget});
    overview::OverviewPage* page = board.pages()[0];
    page->setMonth(month);
    window.show();
    // The page reads its month once it shows; then it is left to settle.
    QElapsedTimer timer;
    timer.start();
    while (page->overview().workplaces.isEmpty() && timer.elapsed() < 60000)
        app.processEvents(QEventLoop::AllEvents, 50);
    timer.restart();
    while (timer.elapsed() < 300)
        app.processEvents(QEventLoop::AllEvents, 50);

    timer.restart();
    board.refresh(page);
    page->calendarView->viewport()->repaint();
    QCoreApplication::sendPostedEvents();
    const qint64 refreshMs = timer.elapsed();

    QTemporaryDir dir;
    timer.restart();
    overview::OverviewReport(page->overview(), page->kind())
        .writePdf(dir.filePath(QStringLiteral("month.pdf")));
    const qint64 pdfMs = timer.elapsed();

    std::printf("workplaces %lld records %d refresh_ms %lld pdf_ms %lld\n",
                qint64(page->overview().workplaces.size()), page->overview().total.records,
                refreshMs, pdfMs);
    return 0;
}
