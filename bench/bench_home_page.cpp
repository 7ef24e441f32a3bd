// The home page with a large diary (default 10,000 entries, 30,000 attachments:
// 3000x2000 JPEGs, 720p clips and short recordings, each its own file): time
// from creating the page to the first painted list, the same process's time to
// just read the rows, frame times while scrolling to the bottom and back up,
// and resident memory. Frame figures stand beside a floor from the same run:
// the same page and entries with photos and videos switched off, and the time
// to decode one photo's thumbnail alone.
//
//   bench_home_page [entries] [step px]      (defaults 10000, 120)

#include "core/container/app_container.h"
#include "core/controllers/diary_controller.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/data/diary_data_providers.h"
#include "core/data/diary_database.h"
#include "core/settings/diary_list_visual_media_visibility_controller.h"
#include "core/settings/settings_providers.h"
#include "kit/theme_hub.h"
#include "support/bench_media.h"
#include "support/diary_fixture.h"
#include "ui/media/media_thumbnail_cache.h"
#include "ui/media/visual_media_tile.h"
#include "ui/pages/home_page.h"
#include "ui/widgets/entry_list_preview.h"
#include "ui/widgets/virtual_entry_list.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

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

void spinUntil(const std::function<bool()>& done, int timeoutMs = -1) {
    QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(timeoutMs));
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
}

struct FrameStats {
    int frames = 0;
    double longest = 0;
    double p95 = 0;
    double mean = 0;
    int pictures = 0;  // thumbnails painted on the last screen
};

int picturesOnScreen(VirtualEntryList* list) {
    int count = 0;
    for (DiaryCard* card : list->visibleCards()) {
        for (auto* tile : card->findChildren<VisualMediaTile*>())
            count += tile->hasPicture() ? 1 : 0;
    }
    return count;
}

// Thumbnails asked for meanwhile land, as they would while the reader looks.
void settle() {
    spinUntil([] { return MediaThumbnailCache::shared().pendingCount() == 0; }, 15000);
    QCoreApplication::processEvents();
}

// Down to the bottom in wheel-sized steps and back up, painting each frame.
FrameStats scrollDownAndUp(VirtualEntryList* list, int step) {
    QScrollBar* bar = list->verticalScrollBar();
    std::vector<double> times;
    auto frame = [&](int y) {
        QElapsedTimer t;
        t.start();
        list->scrollToY(y);
        list->viewport()->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        times.push_back(t.nsecsElapsed() / 1e6);
    };
    list->scrollToY(0);
    settle();
    // The range grows and shrinks as rows get measured: read it every frame.
    for (int y = step; y < bar->maximum(); y += step) frame(y);
    frame(bar->maximum());
    settle();
    while (bar->value() > 0) frame(std::max(0, bar->value() - step));
    settle();
    FrameStats stats;
    stats.pictures = picturesOnScreen(list);
    stats.frames = int(times.size());
    if (times.empty()) return stats;
    double total = 0;
    for (double t : times) total += t;
    stats.mean = total / times.size();
    std::sort(times.begin(), times.end());
    stats.longest = times.back();
    stats.p95 = times[std::min(times.size() - 1, size_t(times.size() * 0.95))];
    return stats;
}

void printStats(const char* name, const FrameStats& s) {
    std::printf("%-34s %6d frames  longest %8.2f ms  p95 %7.2f ms  mean %6.2f ms\n", name, s.frames,
                s.longest, s.p95, s.mean);
}

void showVisualMedia(AppContainer& container, bool show) {
    auto visibility = container.read(diaryListVisualMediaVisibilityControllerProvider);
    auto task = visibility->setEnabled(show);
    spinUntil([&] { return task.isReady(); });
    // The page hears of it through its observer; the cards have refilled their strips by the next
    // turn.
    QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    const int entries = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int step = argc > 2 ? std::max(1, std::atoi(argv[2])) : 120;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    const QString home = bench::makeTempHome();
    QElapsedTimer fillTimer;
    fillTimer.start();
    bench::fillDiary(home, entries);
    std::printf("diary filled in %.1f s\n", fillTimer.nsecsElapsed() / 1e9);

    // Floor of the media work: one photo's thumbnail decoded alone.
    double decodeMs = 0;
    {
        const auto pool = bench::preparedMediaPool();
        const int edge = MediaThumbnailCache::bucketEdge(128);
        QElapsedTimer t;
        t.start();
        for (const QString& photo : pool.photos) MediaThumbnailCache::decodePhoto(photo, edge);
        decodeMs = t.nsecsElapsed() / 1e6 / pool.photos.size();
    }

    // The floor of the first paint: reading the same rows through the database alone.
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

    showVisualMedia(container, false);
    const FrameStats floor = scrollDownAndUp(list, step);
    showVisualMedia(container, true);
    MediaThumbnailCache::shared().clear();
    const FrameStats media = scrollDownAndUp(list, step);
    const long rssKb = residentKb();

    std::printf("entries: %d, attachments: %d (3000x2000 JPEG, 720p clip, recording each)\n",
                entries, entries * 3);
    std::printf("read rows only (DiaryDatabase::listEntries): %.1f ms\n", readMs);
    std::printf("page created -> first painted list:          %.1f ms (%.2fx the read)\n",
                firstPaintMs, firstPaintMs / std::max(readMs, 0.001));
    std::printf("  of which the entry list arrived after:    %.1f ms\n", dataMs);
    std::printf("one photo thumbnail decoded alone:           %.1f ms\n", decodeMs);
    std::printf("scrolling down and up, %d px a frame:\n", step);
    printStats("  floor: photos and videos off", floor);
    printStats("  with photos and videos", media);
    std::printf("  thumbnails on the last screen: %d\n", media.pictures);
    std::printf("cards ever created: %d\n", list->createdCardCount());
    std::printf("resident memory: %.1f MB\n", rssKb / 1024.0);

    delete page;
    container.dispose();
    bench::removeHome(home);
    return 0;
}
