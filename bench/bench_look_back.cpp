// The Look back page with a large diary (default 10,000 entries over three
// years, several a day, moods and tags mixed): the time to compute the page's
// figures for a year, and the time from creating the page (with the entries
// already loaded, as when coming from Home) to its first painting with them,
// each beside the floor of reading the same rows from the database. The page's
// budget row is its first opening in the process, as a user meets it once a
// session (nothing of the page built, painted or pooled before); the median of
// the later openings is a row of its own.
//
//   bench_look_back [entries]      (default 10000)

#include "core/container/app_container.h"
#include "core/controllers/diary_controller.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/data/diary_database.h"
#include "core/lookback/look_back.h"
#include "support/diary_fixture.h"
#include "ui/pages/look_back_calendar.h"
#include "ui/pages/look_back_page.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velmora;

namespace {

constexpr double kBudgetMs = 100;

void spinUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(100);
    }
}

QList<DiaryEntry> makeEntries(int count, QDate last) {
    const QStringList tags = {"#work",  "#family",  "#run",     "#books",  "#rain", "#travel",
                              "#music", "#cooking", "#friends", "#garden", "#code", "#sleep"};
    const auto& moods = DiaryMood::defaults();
    QList<DiaryEntry> entries;
    entries.reserve(count);
    const int days = 3 * 365;
    for (int i = 0; i < count; ++i) {
        DiaryEntry e;
        e.id = QStringLiteral("%1-0000-4000-8000-%2")
                   .arg(1, 8, 16, QLatin1Char('0'))
                   .arg(i, 12, 10, QLatin1Char('0'));
        e.title = QStringLiteral("Entry number %1").arg(i);
        e.content = QString(240, QLatin1Char('w'));
        e.mood = moods[(i * 7 + i / 5) % moods.size()];
        const QDate day = last.addDays(-((i * 37) % days));
        e.createdAt = QDateTime(day, QTime(7 + i % 16, (i * 13) % 60), Qt::LocalTime);
        e.tags = {tags[i % tags.size()], tags[(i / 3) % tags.size()]};
        entries << e;
    }
    return entries;
}

// Marks the first painting of a widget once a condition holds; the painting
// itself is over by the time the event loop returns to the caller.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* widget, std::function<bool()> ready) : m_ready(std::move(ready)) {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_ready()) done = true;
        return false;
    }
    bool done = false;

private:
    std::function<bool()> m_ready;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void row(const char* name, int entries, double value, double floor) {
    std::printf("ROW\t%s\t%d\t%.1f ms\t%.1f ms\t%.0f ms\t%s\n", name, entries, value, floor,
                kBudgetMs, value <= kBudgetMs ? "ok" : "MISS");
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    const QString home = bench::makeTempHome();
    bench::useHome(home);
    const QDate today = QDate::currentDate();
    {
        DiaryDatabase database;
        database.insertEntries(makeEntries(count, today)).waitForFinished();
        database.close().waitForFinished();
    }

    // The floor: the same rows read through the database alone.
    std::vector<double> reads;
    QList<DiaryEntry> entries;
    for (int i = 0; i < 3; ++i) {
        DiaryDatabase database;
        QElapsedTimer t;
        t.start();
        auto future = database.listEntries();
        future.waitForFinished();
        reads.push_back(t.nsecsElapsed() / 1e6);
        entries = future.result();
        database.close().waitForFinished();
    }
    const double readMs = median(reads);

    // Opened before anything of the page has run in this process: no figures
    // computed, no page built or painted, the thread pool not yet started.
    AppContainer container;
    auto controller = container.read(diaryControllerProvider);
    spinUntil([&] { return !controller->state().isLoading(); });
    std::vector<double> opens;
    for (int i = 0; i < 6; ++i) {
        QElapsedTimer t;
        t.start();
        auto* page = new LookBackPage(PageContext{&container, nullptr, {}});
        PaintWatch painted(page->calendar(), [page] { return page->data().has_value(); });
        page->resize(1400, 900);
        page->show();
        spinUntil([&] { return painted.done && !page->isComputing(); });
        opens.push_back(t.nsecsElapsed() / 1e6);
        delete page;
        QCoreApplication::processEvents();
    }

    std::vector<double> computes;
    LookBackYear year;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        year = computeLookBackYear(entries, today.year(), today);
        computes.push_back(t.nsecsElapsed() / 1e6);
    }
    const double computeMs = median(computes);

    const double firstOpenMs = opens.front();
    const double againMs = median(std::vector<double>(opens.begin() + 1, opens.end()));

    std::printf("entries: %d over three years; this year: %d entries on %d days\n", count,
                year.entries, year.daysWritten);
    std::printf("read rows only (DiaryDatabase::listEntries), median of 3: %.1f ms\n", readMs);
    std::printf("figures of a year computed, median of 5:                %.1f ms\n", computeMs);
    std::printf("page created -> first painting with them, first time:   %.1f ms\n", firstOpenMs);
    std::printf("the same again, median of 5:                            %.1f ms\n", againMs);
    row("look back figures computed", count, computeMs, readMs);
    row("look back page open", count, firstOpenMs, readMs);
    row("look back page open again", count, againMs, readMs);

    container.dispose();
    bench::removeHome(home);
    return 0;
}
