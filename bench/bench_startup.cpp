// Process start to an interactive home list (cards painted, then an input
// event handled), wide and narrow, beside its floor from the same run: a
// Qt Widgets program of ours that opens one window (velmora_floor_window), plus
// the time the program takes to read the diary's rows. Each figure is the best
// of a few starts; the child prints "ready" and the parent times it.
//
//   bench_startup [entries] [runs]      (defaults 10000, 3)
//   bench_startup --child WIDTH         (one start of the program, used by the above)

#include "core/data/diary_database.h"
#include "core/platform/memory_allocator.h"
#include "program/app_start.h"
#include "program/diary_app.h"
#include "support/bench_rows.h"
#include "support/diary_fixture.h"
#include "support/paint_watch.h"
#include "ui/widgets/entry_list_preview.h"
#include "ui/widgets/virtual_entry_list.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMainWindow>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace velmora;

namespace {

// The program's own start (the data folder claimed, the start-up check, then
// the window), which then waits for the first painted cards.
int runChild(int argc, char** argv, int width) {
    configureMemoryAllocator();  // as the program's main does
    return host::runApp(argc, argv, [width](QMainWindow* window) {
        window->resize(width, 800);
        // A card's own paint event, not repaint(): offscreen, repaint() on the
        // program's pages paints nothing. Checked on the turn after the first
        // card's paint, as the floor program does after its window's, and then
        // every millisecond should the list not be ready yet.
        auto* poll = new QTimer(window);
        auto cardPainted = std::make_shared<bench::PaintedType<DiaryCard>*>(nullptr);
        const auto checkReady = [window, poll, cardPainted] {
            auto* list = window->findChild<VirtualEntryList*>();
            if (!list || !list->isVisible() || list->visibleCards().isEmpty() ||
                !(*cardPainted)->painted) {
                if (!poll->isActive()) poll->start(1);
                return;
            }
            poll->stop();
            // Interactive: a key pressed now is handled on the next turn.
            QKeyEvent* press = new QKeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
            QCoreApplication::postEvent(list, press);
            QTimer::singleShot(0, window, [] {
                std::puts("ready");
                std::fflush(stdout);
                QApplication::exit(0);
            });
        };
        *cardPainted = new bench::PaintedType<DiaryCard>(qApp, checkReady);
        QObject::connect(poll, &QTimer::timeout, window, checkReady);
    });
}

// Milliseconds from starting program to its "ready" line; -1 when it never came.
double timeToReady(const QString& program, const QStringList& arguments,
                   const QProcessEnvironment& environment) {
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    child.start(program, arguments);
    double readyMs = -1;
    while (child.waitForReadyRead(60000)) {
        if (child.readAll().contains("ready")) {
            readyMs = timer.nsecsElapsed() / 1e6;
            break;
        }
    }
    if (!child.waitForFinished(10000)) {
        child.kill();
        child.waitForFinished();
    }
    return readyMs;
}

double bestOf(int runs, const std::function<double()>& measure) {
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        const double t = measure();
        if (t < 0) return -1;
        best = std::min(best, t);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv, std::atoi(argv[2]));
    const int entries = bench::entriesArgument(argc, argv, 10000);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const QString home = bench::cloneCachedDiary(entries);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both programs paint an update as soon as it is asked for, as on a screen
    // ready for the next frame (offscreen waits 5 ms by default).
    environment.insert(QStringLiteral("QT_QPA_UPDATE_IDLE_TIME"), QStringLiteral("0"));

    const double readMs = bestOf(runs, [] {
        QElapsedTimer t;
        t.start();
        DiaryDatabase database;
        database.listEntries().waitForFinished();
        database.close().waitForFinished();
        return t.nsecsElapsed() / 1e6;
    });
    std::printf("rows read (DiaryDatabase::listEntries, opening included): %.1f ms\n", readMs);

    for (const auto& [name, width] : {std::pair{"wide", 1280}, std::pair{"narrow", 420}}) {
        environment.insert(QStringLiteral("FLOOR_WIDTH"), QString::number(width));
        const double floorMs = bestOf(runs, [&] {
            return timeToReady(QStringLiteral(VELMORA_FLOOR_WINDOW), {}, environment);
        });
        const double appMs = bestOf(runs, [&] {
            return timeToReady(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                               {QStringLiteral("--child"), QString::number(width)}, environment);
        });
        // For comparison: the same window with one line of text in the
        // program's fonts; the floor above draws none.
        QProcessEnvironment withText = environment;
        withText.insert(QStringLiteral("FLOOR_TEXT"), QStringLiteral("Today 今天 · 3 photos"));
        withText.insert(QStringLiteral("FLOOR_FONTS"), DiaryApp::fontFamilies().join(u','));
        const double textMs = bestOf(
            runs, [&] { return timeToReady(QStringLiteral(VELMORA_FLOOR_WINDOW), {}, withText); });
        const double budget = floorMs + 1.5 * readMs;
        std::printf("%s: window alone %.1f ms, home list interactive %.1f ms (budget %.1f ms)\n",
                    name, floorMs, appMs, budget);
        bench::printRow(QStringLiteral("start to interactive home list, ") + QLatin1String(name),
                        entries, appMs < 0 ? QStringLiteral("never") : bench::millis(appMs),
                        bench::millis(floorMs) + QStringLiteral(" + read ") + bench::millis(readMs),
                        bench::millis(budget), appMs >= 0 && appMs <= budget);
        bench::printRow(QStringLiteral("for comparison: the window with a line of text, ") +
                            QLatin1String(name),
                        entries, textMs < 0 ? QStringLiteral("never") : bench::millis(textMs),
                        QStringLiteral("window ") + bench::millis(floorMs), QStringLiteral("-"),
                        textMs >= 0);
    }
    bench::removeHome(home);
    return 0;
}
