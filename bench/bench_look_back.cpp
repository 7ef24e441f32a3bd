// The Look back page with a large diary (default 10,000 entries over three
// years, several a day, moods and tags mixed): the time to compute the page's
// figures for a year, and the time to open the page, each beside the floor of
// reading the same rows from the database.
//
// The page is opened as a user opens it: the program's own window shows Home
// with its list painted, a moment passes, then a click on Look back in the rail;
// the time runs from that click to the first painting of the calendar with the
// figures. The budget row is the first opening in the process (nothing of the
// page built, computed or painted before), which a user meets once a session;
// the median of the later openings (back to Home and in again) is a row of its
// own.
//
//   bench_look_back [entries]      (default 10000)

#include "core/data/diary_database.h"
#include "core/lookback/look_back.h"
#include "core/platform/memory_allocator.h"
#include "core/platform/platform_services.h"
#include "program/diary_app.h"
#include "program/main_window.h"
#include "support/bench_run.h"
#include "support/diary_fixture.h"
#include "ui/pages/look_back_calendar.h"
#include "ui/pages/look_back_page.h"
#include "ui/widgets/virtual_entry_list.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmora;

namespace {

constexpr double kBudgetMs = 100;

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

// Notes the first painting of a Look back calendar that has its figures; the
// painting itself is over by the time the event loop returns to the caller.
class CalendarPaintWatch : public QObject {
public:
    CalendarPaintWatch() { qApp->installEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        auto* calendar = qobject_cast<LookBackCalendar*>(object);
        if (!calendar) return false;
        for (QObject* o = calendar->parent(); o; o = o->parent()) {
            if (auto* page = qobject_cast<LookBackPage*>(o)) {
                if (page->data() && !page->isComputing()) painted = page;
                break;
            }
        }
        return false;
    }
    QPointer<LookBackPage> painted;
};

// The visible one among the stacked pages' shells.
QAbstractButton* visibleButton(QWidget* window, const char* name) {
    for (auto* button : window->findChildren<QAbstractButton*>(QString::fromLatin1(name))) {
        if (button->isVisible()) return button;
    }
    return nullptr;
}

bool homeListPainted(QWidget* window) {
    for (auto* list : window->findChildren<VirtualEntryList*>()) {
        if (list->isVisible() && !list->visibleCards().isEmpty()) return true;
    }
    return false;
}

// Runs the event loop for a while, as the time a user takes to move the pointer.
void idle(int ms) {
    bench::waitUntil([] { return false; }, ms);
}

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
    configureMemoryAllocator();  // as the program's main does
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

    // The program's window at Home, its list painted and a moment gone by.
    PlatformServices::registerDefaults();
    auto* window = new host::MainWindow;
    mountDiaryApp(window);
    window->resize(1400, 900);
    window->show();
    bench::waitUntil([&] { return homeListPainted(window); });
    // A fresh diary has its search index built on the pool after the start; a user's diary
    // has it from earlier sessions. The page opens once that is done, as it would then.
    bench::waitUntil([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; });
    idle(1000);

    CalendarPaintWatch watch;
    std::vector<double> opens;
    for (int i = 0; i < 6; ++i) {
        QAbstractButton* lookBack = visibleButton(window, "shell-rail-look-back");
        if (!lookBack) {
            std::fprintf(stderr, "no Look back in the rail\n");
            return 1;
        }
        watch.painted = nullptr;
        QElapsedTimer t;
        t.start();
        lookBack->click();
        bench::waitUntil([&] { return watch.painted != nullptr; });
        opens.push_back(t.nsecsElapsed() / 1e6);
        // Back to Home for the next opening, once the page has faded in.
        idle(400);
        visibleButton(window, "shell-rail-home")->click();
        bench::waitUntil([&] { return window->findChildren<LookBackPage*>().isEmpty(); });
        bench::waitUntil([&] { return homeListPainted(window); });
        idle(400);
    }
    delete window;
    QCoreApplication::processEvents();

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
    std::printf("click on Look back -> calendar painted with them, first: %.1f ms\n", firstOpenMs);
    std::printf("the same again (from Home each time), median of 5:      %.1f ms\n", againMs);
    row("look back figures computed", count, computeMs, readMs);
    row("look back page open", count, firstOpenMs, readMs);
    row("look back page open again", count, againMs, readMs);

    bench::removeHome(home);
    return 0;
}
