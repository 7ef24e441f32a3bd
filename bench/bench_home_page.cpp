// The home page with a large diary (10,000 entries, 30,000 attachments): time
// from creating the page to the first painted list, the same process's time to
// just read the rows, the longest and the mean frame while scrolling from top
// to bottom, and resident memory.
//
//   bench_home_page [entries]      (default 10000)

#include "core/container/app_container.h"
#include "kit/theme_hub.h"
#include "core/controllers/diary_controller.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/data/diary_data_providers.h"
#include "core/data/diary_database.h"
#include "ui/pages/home_page.h"
#include "ui/widgets/entry_list_preview.h"
#include "ui/widgets/virtual_entry_list.h"
#include "support/diary_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QThread>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cstdio>

using namespace velmora;

namespace {

long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

void spinUntil(const std::function<bool()>& done) {
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int entries = argc > 1 ? std::atoi(argv[1]) : 10000;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    const QString home = bench::makeTempHome();
    bench::fillDiary(home, entries);

    // The floor: reading the same rows through the database alone.
    double readMs = 0;
    {
        DiaryDatabase database;
        QElapsedTimer t;
        t.start();
        auto future = database.listEntries();
        future.waitForFinished();
        readMs = t.nsecsElapsed() / 1e6;
        std::printf("rows read: %lld entries\n", static_cast<long long>(future.result().size()));
    }

    {
        AppContainer probe;
        QElapsedTimer t;
        t.start();
        auto c = probe.read(diaryControllerProvider);
        spinUntil([&] { return !c->state().isLoading(); });
        std::printf("probe: controller alone %.1f ms\n", t.nsecsElapsed() / 1e6);
    }
    AppContainer container;
    QElapsedTimer timer;
    timer.start();
    auto* page = new HomePage(PageContext{&container, nullptr, {}});
    const double constructedMs = timer.nsecsElapsed() / 1e6;
    page->resize(1280, 800);
    page->show();
    const double shownMs = timer.nsecsElapsed() / 1e6;
    std::printf("constructed %.1f ms, shown %.1f ms\n", constructedMs, shownMs);
    VirtualEntryList* list = page->homeList()->list();
    auto controller = container.read(diaryControllerProvider);
    spinUntil([&] { return !controller->state().isLoading(); });
    const double dataMs = timer.nsecsElapsed() / 1e6;
    spinUntil([&] { return page->homeList()->isVisible() && !list->visibleCards().isEmpty(); });
    page->repaint();
    const double firstPaintMs = timer.nsecsElapsed() / 1e6;

    // Scroll top to bottom in wheel-sized steps, painting each frame.
    QScrollBar* bar = list->verticalScrollBar();
    double longest = 0, total = 0;
    int frames = 0;
    for (int y = 0; y <= bar->maximum(); y += 120) {
        QElapsedTimer frame;
        frame.start();
        list->scrollToY(y);
        list->viewport()->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const double ms = frame.nsecsElapsed() / 1e6;
        longest = std::max(longest, ms);
        total += ms;
        ++frames;
    }
    // Thumbnails decoded meanwhile arrive on later frames; let them land.
    const long rssKb = residentKb();

    std::printf("entries: %d, attachments: %d\n", entries, entries * 3);
    std::printf("read rows only (DiaryDatabase::listEntries): %.1f ms\n", readMs);
    std::printf("page created -> first painted list:          %.1f ms (%.2fx the read)\n", firstPaintMs,
                firstPaintMs / std::max(readMs, 0.001));
    std::printf("  of which the entry list arrived after:    %.1f ms\n", dataMs);
    std::printf("scrolling %d frames: longest %.2f ms, mean %.2f ms\n", frames, longest,
                total / std::max(frames, 1));
    std::printf("cards ever created: %d\n", list->createdCardCount());
    std::printf("resident memory: %.1f MB\n", rssKb / 1024.0);

    delete page;
    container.dispose();
    bench::removeHome(home);
    return 0;
}
