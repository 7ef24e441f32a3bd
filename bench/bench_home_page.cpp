// The home page with a large diary (30,000 attachments for 10,000 entries:
// 3000x2000 JPEGs, 720p clips and short recordings, each its own file),
// wide and narrow: frame times while scrolling from the top to the bottom in
// wheel-sized steps (for a long list, 40 stretches of 75 steps spread over it), with the thumbnails
// asked for meanwhile landing after each screen, and resident memory after both scrolls. For
// comparison it prints the same scroll with photos and videos switched off and one photo's decode.
//
//   bench_home_page [entries] [step px]      (defaults 10000, 120)

#include "core/container/app_container.h"
#include "core/controllers/diary_controller.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/data/diary_data_providers.h"
#include "core/platform/memory_allocator.h"
#include "core/settings/diary_list_visual_media_visibility_controller.h"
#include "core/settings/settings_providers.h"
#include "kit/theme_hub.h"
#include "support/bench_media.h"
#include "support/bench_rows.h"
#include "support/bench_run.h"
#include "support/diary_fixture.h"
#include "support/paint_watch.h"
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
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace velmora;

namespace {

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
    bench::waitUntil([] { return MediaThumbnailCache::shared().pendingCount() == 0; }, 15000);
    QCoreApplication::processEvents();
}

constexpr int kStretches = 40;
constexpr int kStretchFrames = 75;

// Down to the bottom in wheel-sized steps, one a display frame (60 Hz), as a
// wheel or a touchpad scrolls: between steps the list may do idle work. A
// frame lasts from its tick to the list painted at its new place, so idle
// work that runs past the tick counts against the frame it delays.
FrameStats scrollDown(VirtualEntryList* list, int step) {
    constexpr double kFrameMs = 1000.0 / 60;
    QScrollBar* bar = list->verticalScrollBar();
    std::vector<double> times;
    bench::PaintWatch watch(list->viewport());
    QElapsedTimer clock;
    clock.start();
    double tick = 0;
    auto now = [&] { return clock.nsecsElapsed() / 1e6; };
    auto frame = [&](int y) {
        if (std::min(y, bar->maximum()) == bar->value()) return;
        // Idle as an event loop is: asleep unless something is to be done.
        // A timer counts whole milliseconds, so it wakes up to one early and
        // the rest is waited out awake: woken late, the frame would count
        // time that nothing in the list took.
        if (const int sleep = int(std::floor(tick - now())); sleep >= 1) {
            bool woke = false;
            QTimer wake;
            wake.setTimerType(Qt::PreciseTimer);
            wake.setSingleShot(true);
            QObject::connect(&wake, &QTimer::timeout, [&] { woke = true; });
            wake.start(sleep);
            while (!woke) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        while (now() < tick) QCoreApplication::processEvents();
        watch.painted = false;
        list->scrollToY(y);
        QDeadlineTimer deadline(2000);
        while (!watch.painted && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const double done = now();
        times.push_back(done - tick);
        // A frame that ran over its tick waits for the next one after it.
        tick = std::ceil(done / kFrameMs) * kFrameMs;
    };
    list->scrollToY(0);
    settle();
    tick = now();
    // The range grows and shrinks as rows get measured: read it every frame.
    // A long list is scrolled in stretches spread from the top to the bottom,
    // each of kStretchFrames wheel steps; the jumps between them are not timed.
    if (bar->maximum() / step <= kStretches * kStretchFrames) {
        for (int y = step; y < bar->maximum(); y += step) frame(y);
    } else {
        for (int s = 0; s < kStretches; ++s) {
            const int start = int(qint64(bar->maximum()) * s / kStretches);
            list->scrollToY(start);
            settle();
            tick = now();
            for (int f = 1; f <= kStretchFrames && start + f * step < bar->maximum(); ++f)
                frame(start + f * step);
        }
    }
    frame(bar->maximum());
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
    bench::waitUntil([&] { return task.isReady(); });
    // The page hears of it through its observer; the cards have refilled their strips by the next
    // turn.
    QCoreApplication::processEvents();
}

struct WidthResult {
    FrameStats floor;
    FrameStats media;
};

WidthResult measureWidth(AppContainer& container, HomePage* page, int width, int step,
                         int entries) {
    page->resize(width, 800);
    QCoreApplication::processEvents();
    VirtualEntryList* list = page->homeList()->list();
    bench::waitUntil([&] { return !list->visibleCards().isEmpty(); }, 10000);
    WidthResult result;
    // The comparison without photos and videos, for a diary small enough to scroll twice.
    if (entries <= 2000 || qEnvironmentVariableIsSet("BENCH_MEDIA_OFF")) {
        showVisualMedia(container, false);
        result.floor = scrollDown(list, step);
        showVisualMedia(container, true);
    }
    MediaThumbnailCache::shared().clear();
    result.media = scrollDown(list, step);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const int entries = bench::entriesArgument(argc, argv, 10000);
    const int step = argc > 2 ? std::max(1, std::atoi(argv[2])) : 120;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // An update is painted at once rather than after the platform's default
    // idle wait of 5 ms, as a screen ready for the next frame would.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    configureMemoryAllocator();  // as the program's main does
    QApplication app(argc, argv);
    const QString home = bench::cloneCachedDiary(entries);

    // One photo's thumbnail decoded alone.
    double decodeMs = 0;
    {
        const auto pool = bench::preparedMediaPool();
        const int edge = MediaThumbnailCache::bucketEdge(128);
        QElapsedTimer t;
        t.start();
        for (const QString& photo : pool.photos) MediaThumbnailCache::decodePhoto(photo, edge);
        decodeMs = t.nsecsElapsed() / 1e6 / pool.photos.size();
    }

    AppContainer container;
    auto* page = new HomePage(PageContext{&container, nullptr, {}});
    page->resize(1280, 800);
    page->show();
    VirtualEntryList* list = page->homeList()->list();
    auto controller = container.read(diaryControllerProvider);
    bench::waitUntil([&] { return !controller->state().isLoading(); });
    bench::waitUntil(
        [&] { return page->homeList()->isVisible() && !list->visibleCards().isEmpty(); });

    std::printf("entries: %d, attachments: %d (3000x2000 JPEG, 720p clip, recording each)\n",
                entries, entries * 3);
    std::printf("one photo thumbnail decoded alone: %.1f ms\n", decodeMs);
    std::printf("scrolling top to bottom, %d px a frame:\n", step);
    for (const auto& [name, width] : {std::pair{"wide", 1280}, std::pair{"narrow", 420}}) {
        const WidthResult r = measureWidth(container, page, width, step, entries);
        std::printf("%s (%d px):\n", name, width);
        printStats("  photos and videos off", r.floor);
        printStats("  with photos and videos", r.media);
        std::printf("  thumbnails on the last screen: %d\n", r.media.pictures);
        const QString suffix = QStringLiteral(", ") + QLatin1String(name);
        bench::printRow(QStringLiteral("scroll longest frame") + suffix, entries,
                        bench::millis(r.media.longest), {}, QStringLiteral("16 ms"),
                        r.media.longest <= 16);
        bench::printRow(QStringLiteral("scroll p95 frame") + suffix, entries,
                        bench::millis(r.media.p95), {}, QStringLiteral("8 ms"), r.media.p95 <= 8);
    }
    std::printf("cards ever created: %d\n", list->createdCardCount());
    const double rssMb = bench::residentKb() / 1024.0;
    std::printf("resident memory: %.1f MB\n", rssMb);
    bench::printRow(QStringLiteral("resident memory after scrolling"), entries,
                    bench::megabytes(rssMb), {}, QStringLiteral("150 MB"), rssMb <= 150);

    delete page;
    container.dispose();
    bench::removeHome(home);
    return 0;
}
