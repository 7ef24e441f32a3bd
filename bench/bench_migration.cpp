// Export and import of a whole diary through a migration package, beside
// `cp -r` of the same media folder. The diary has 1,000 entries (every tenth
// in the trash) with three attachments each: small real JPEGs painted with
// QImage and short m4a recordings and mp4 clips encoded by gst-launch-1.0,
// each attachment its own file. Every figure is the best of a few runs with
// warm caches, so the ratio compares the copying work rather than the disk.
//
//   bench_migration [entries] [runs]      (defaults 1000, 3)

#include "core/data/diary_database.h"
#include "core/domain/diary_time.h"
#include "core/migration/diary_migration_service.h"
#include "core/migration/import_swap.h"
#include "core/platform/local_storage_service.h"
#include "core/platform/platform_services.h"
#include "support/bench_rows.h"
#include "support/bench_run.h"
#include "support/diary_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

using namespace velmora;

namespace {

// The folder sits in the system's temp path and not in the temp home of a run, so media made once
// serve later runs too and the encoders are needed only the first time. mkpath also succeeds when
// the folder is already there.
QString mediaCache() {
    const QString folder = QDir::tempPath() + QStringLiteral("/velmora-bench-small-media");
    if (!QDir().mkpath(folder)) throw std::runtime_error("cannot create " + folder.toStdString());
    return folder;
}

// True only when gst-launch-1.0 ended by itself with exit code 0. The pipeline is split at spaces
// and handed over without a shell, so nothing is quoted or expanded and no single part of it, the
// output path included, may contain a space.
bool runGst(const QString& pipeline) {
    QProcess gst;
    gst.start(
        QStringLiteral("gst-launch-1.0"),
        QStringList{QStringLiteral("-q")} + pipeline.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    // waitForFinished also returns false when the program could not be started, so a machine
    // without GStreamer takes the same way out as a pipeline still running after two minutes.
    if (!gst.waitForFinished(120000)) {
        gst.kill();
        // Waiting after kill() lets the process end before its QProcess is destroyed.
        gst.waitForFinished();
        return false;
    }
    return gst.exitStatus() == QProcess::NormalExit && gst.exitCode() == 0;
}

// The first pipeline tail that works makes the file.
QString encodeOnce(const QString& path, const QString& source, const QStringList& tails) {
    // size() is 0 for a missing file as well as for an empty one, so both are encoded, and
    // anything longer counts as finished.
    if (QFileInfo(path).size() > 0) return path;
    for (const QString& tail : tails) {
        // The encoder writes beside the final name, and the rename happens only after a successful
        // exit with a file that is not empty. An interrupted run therefore leaves at most a .part
        // file, which the size test above does not mistake for finished media.
        const QString partial = path + QStringLiteral(".part");
        if (runGst(source + QStringLiteral(" ! ") + tail + QStringLiteral(" ! filesink location=") +
                   partial) &&
            QFileInfo(partial).size() > 0 && QFile::rename(partial, path)) {
            return path;
        }
        // Clears what the failed attempt wrote, so the next tail starts without it.
        QFile::remove(partial);
    }
    throw std::runtime_error("no GStreamer encoder made " + path.toStdString());
}

// Paths of the few source files that fillDiary copies over and over: six photos, two recordings
// and two clips, picked by entry number modulo the length of each list. None of the lists may be
// empty, or that modulo would divide by zero.
struct SmallMedia {
    QStringList photos, recordings, clips;
};

// Makes whatever the cache lacks and returns the paths of everything. Drawing text on an image
// needs a QGuiApplication, so main creates one before calling this.
SmallMedia smallMedia() {
    const QString folder = mediaCache();
    SmallMedia media;
    for (int i = 0; i < 6; ++i) {
        const QString path = folder + QStringLiteral("/photo-%1.jpg").arg(i);
        if (QFileInfo(path).size() == 0) {
            QImage image(640, 480, QImage::Format_RGB32);
            QPainter p(&image);
            QLinearGradient sky(0, 0, 640, 480);
            // The hue steps by 50 degrees a photo and the far corner lies 120 degrees further,
            // both wrapped into 0 to 359: photo 5 runs from hue 250 to (250 + 120) % 360 = 10.
            sky.setColorAt(0, QColor::fromHsv(i * 50 % 360, 140, 230));
            sky.setColorAt(1, QColor::fromHsv((i * 50 + 120) % 360, 200, 80));
            p.fillRect(image.rect(), sky);
            p.setPen(Qt::white);
            p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Photo %1").arg(i));
            // The painter has to let go of the image before it is saved, so that all drawing has
            // reached the pixels.
            p.end();
            if (!image.save(path, "JPEG", 85)) throw std::runtime_error("cannot write photo");
        }
        media.photos << path;
    }
    // Two of each kind, differing in content: tones of 330 and 440 Hz, and two test patterns of 30
    // frames at 30 a second, so one second of video. Each list of tails names two encoders for the
    // same format, and the second is tried only when the first fails.
    for (int i = 0; i < 2; ++i) {
        media.recordings << encodeOnce(
            folder + QStringLiteral("/voice-%1.m4a").arg(i),
            QStringLiteral("audiotestsrc num-buffers=100 wave=sine freq=%1").arg(330 + 110 * i),
            {QStringLiteral("audioconvert ! avenc_aac ! aacparse ! mp4mux"),
             QStringLiteral("audioconvert ! voaacenc ! aacparse ! mp4mux")});
        media.clips << encodeOnce(
            folder + QStringLiteral("/clip-%1.mp4").arg(i),
            QStringLiteral("videotestsrc num-buffers=30 pattern=%1 ! "
                           "video/x-raw,width=320,height=240,framerate=30/1")
                .arg(i == 0 ? QStringLiteral("ball") : QStringLiteral("smpte")),
            {QStringLiteral("videoconvert ! x264enc speed-preset=ultrafast ! h264parse ! mp4mux"),
             QStringLiteral("videoconvert ! openh264enc ! h264parse ! mp4mux")});
    }
    return media;
}

template <class T>
T wait(QFuture<T> future) {
    future.waitForFinished();
    // A future of void has no result to hand back, so the return is compiled only for other types.
    // An exception stored in the future is rethrown to the caller.
    if constexpr (!std::is_void_v<T>) return future.result();
}

// The diary of this HOME: entries with a photo, a recording and a clip each,
// real copies of the small media, every tenth entry in the trash.
void fillDiary(int entryCount, const SmallMedia& media) {
    // Storage and database both belong to the home in use at this moment, so bench::useHome must
    // have been called before fillDiary.
    LocalStorageService storage;
    QList<DiaryEntry> entries;
    const qint64 start = 1700000000000;
    for (int i = 0; i < entryCount; ++i) {
        DiaryEntry entry;
        entry.id = QStringLiteral("entry-%1").arg(i);
        entry.title = QStringLiteral("Entry number %1").arg(i);
        entry.content = QString(240, QLatin1Char('w'));
        entry.mood = DiaryMood::defaults().at(i % 5);
        // Entries lie one hour apart. The cast comes before the multiplication because 3600000
        // times the entry number no longer fits in 32 bits from entry 597 on (2,149,200,000).
        entry.createdAt = fromEpochMillis(start + qint64(i) * 3600000);
        entry.tags = {QStringLiteral("#work"), QStringLiteral("#life")};
        // Entries 9, 19, 29 and so on: 100 of the default 1,000, leaving 900 active. Each is
        // marked as trashed one second after it was created.
        const bool trashed = i % 10 == 9;
        if (trashed) entry.trashedAt = fromEpochMillis(start + qint64(i) * 3600000 + 1000);
        const struct {
            MediaType type;
            QString source;
        } items[] = {{MediaType::image, media.photos[i % media.photos.size()]},
                     {MediaType::audio, media.recordings[i % media.recordings.size()]},
                     {MediaType::video, media.clips[i % media.clips.size()]}};
        int k = 0;
        for (const auto& item : items) {
            DiaryMedia attachment;
            // Entry number and position together make the id unique, as in media-12-0 to
            // media-12-2, and the file is named after the id. That is what gives each attachment a
            // file of its own although the sources repeat.
            attachment.id = QStringLiteral("media-%1-%2").arg(i).arg(k++);
            attachment.type = item.type;
            // The folder depends on the trashed flag as well as on the type, so the file is put
            // where the storage service keeps media of entries in that state.
            attachment.path = storage.directoryForType(item.type, trashed) + QLatin1Char('/') +
                              attachment.id + QLatin1Char('.') + QFileInfo(item.source).suffix();
            // QFile::copy does not overwrite, so a name already taken ends the run here instead of
            // leaving the diary with fewer files than it counts.
            if (!QFile::copy(item.source, attachment.path))
                throw std::runtime_error("cannot place " + attachment.path.toStdString());
            attachment.origin = MediaOrigin::imported;
            entry.media << attachment;
        }
        entries << entry;
    }
    // The rows are written after the files they point to are in place. Waiting for close()
    // finishes this connection's work before main opens the same diary with a reader of its own.
    DiaryDatabase database;
    wait(database.insertEntries(entries));
    wait(database.close());
}

// Adds up file lengths, not disk blocks, through all subfolders. The counter is shared by the
// recursive calls and only ever incremented, so the caller has to set it to 0 first.
qint64 folderBytes(const QString& folder, int* files) {
    qint64 bytes = 0;
    QDir dir(folder);
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (info.isDir()) {
            bytes += folderBytes(info.filePath(), files);
        } else {
            bytes += info.size();
            ++*files;
        }
    }
    return bytes;
}

// There is no default case, so a compiler can warn when a new phase is left out here; the "?"
// after the switch covers a value without a case.
const char* phaseName(MigrationPhase phase) {
    switch (phase) {
        case MigrationPhase::copyingMedia:
            return "copying media";
        case MigrationPhase::writingManifest:
            return "writing manifest";
        case MigrationPhase::readingPackage:
            return "reading package";
        case MigrationPhase::checkingPackage:
            return "checking package";
        case MigrationPhase::backingUp:
            return "backing up";
        case MigrationPhase::replacingData:
            return "replacing data";
        case MigrationPhase::copyingPackageMedia:
            return "copying package media";
        case MigrationPhase::writingDatabase:
            return "writing database";
        case MigrationPhase::restoringBackup:
            return "restoring backup";
        case MigrationPhase::finishing:
            return "finishing";
    }
    return "?";
}

// Prints how long each phase took, when BENCH_PHASES is set.
MigrationProgressCallback phaseClock() {
    // An empty callback is returned when the variable is unset or set to nothing.
    if (qEnvironmentVariableIsEmpty("BENCH_PHASES")) return {};
    // Shared pointers let every copy of the returned lambda work on one clock and one current
    // phase. Each call of phaseClock makes a new pair, so nothing carries over from one export or
    // import to the next.
    auto timer = std::make_shared<QElapsedTimer>();
    auto current = std::make_shared<std::optional<MigrationPhase>>();
    timer->start();
    return [timer, current](const MigrationProgress& progress) {
        // Repeated reports within a phase are ignored. A phase is timed from its first report to
        // the first report of a different phase, which prints the line; at the very first report
        // there is no earlier phase to print.
        if (*current == progress.phase) return;
        if (*current)
            std::printf("    %-22s %8.1f ms\n", phaseName(**current), timer->nsecsElapsed() / 1e6);
        *current = progress.phase;
        timer->restart();
    };
}

double timeMs(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// Has the system write out what earlier steps left in the page cache, so that this work does not
// fall into the next timed one. Called right before a clock starts.
void syncDisk() {
    QProcess::execute(QStringLiteral("sync"), {});
}

}  // namespace

int main(int argc, char** argv) {
    // The run count below comes from the second argument, where text that is not a number reads as
    // 0 and is raised to 1. Without that argument 1,000 entries get three runs and 5,000 get one.
    const int entryCount = bench::entriesArgument(argc, argv, 1000);
    // A large diary copies gigabytes a run: once is enough to see the ratio.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : entryCount > 2000 ? 1 : 3;
    // Has to be set before the application object is created, which is when Qt picks its platform.
    // With "offscreen" no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Line buffering shows each finished line at once even when the output goes to a pipe or a
    // file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QGuiApplication app(argc, argv);

    const SmallMedia media = smallMedia();
    const QString home = bench::makeTempHome();
    const QString source = home + QStringLiteral("/source");
    const QString work = home + QStringLiteral("/work");
    QDir().mkpath(work);
    // Must come before fillDiary and appDataRootPath(), which work on the home in use.
    bench::useHome(source);
    fillDiary(entryCount, media);
    const QString mediaFolder = DiaryMigrationService::appDataRootPath() + "/user_data";
    // Three files an entry, so 3,000 for the default diary. The size is printed in millions of
    // bytes.
    int files = 0;
    const qint64 bytes = folderBytes(mediaFolder, &files);
    std::printf("diary: %d entries, %d media files, %.1f MB\n", entryCount, files, bytes / 1e6);

    // The lists are read once, before any clock runs, and handed to each export, so the export
    // figure leaves out reading the diary from its database.
    DiaryDatabase reader;
    const auto active = wait(reader.listEntries());
    const auto trashed = wait(reader.listTrashedEntries());
    const auto moods = wait(reader.listMoodLibrary());
    const auto tags = wait(reader.listTagLibrary());
    wait(reader.close());

    DiaryMigrationService service;
    // Starts far above any real time, so the first run replaces each value and later ones only
    // lower it.
    double copyBest = 1e300, exportBest = 1e300, importBest = 1e300, overBest = 1e300,
           removalBest = 1e300, copySyncBest = 1e300;
    // Path of the latest export. Both imports of the same run read this package, so the export has
    // to come first in the loop.
    QString package;
    for (int r = 0; r < runs; ++r) {
        const QString copyTarget = work + QStringLiteral("/cp-%1").arg(r);
        syncDisk();
        // The target must not exist yet, as cp -r would otherwise copy into a subfolder of it.
        // Hence a name for each run, and the removal after the clock has stopped. Starting the cp
        // process is part of the figure.
        copyBest = std::min(copyBest, timeMs([&] {
                                QProcess::execute(QStringLiteral("cp"),
                                                  {QStringLiteral("-r"), mediaFolder, copyTarget});
                            }));
        QDir(copyTarget).removeRecursively();

        // Removes the package of the run before, outside the clock, so each export writes into a
        // folder that holds nothing.
        QDir(work + QStringLiteral("/packages")).removeRecursively();
        syncDisk();
        exportBest = std::min(
            exportBest, timeMs([&] {
                package = bench::run(service.exportPackage(active,
                                                           work + QStringLiteral("/packages"),
                                                           moods, tags, trashed, phaseClock()))
                              .path;
            }));

        // Into a diary that holds nothing yet, as on a new computer.
        const QString target = home + QStringLiteral("/target-%1").arg(r);
        // From here on databases and storage belong to the target home, until the end of the loop
        // switches back to the source.
        bench::useHome(target);
        {
            // Opens, queries and closes the new home's database before the clock starts, so what
            // its first use costs stays out of the import figure.
            DiaryDatabase fresh;
            wait(fresh.listMoodLibrary());
            wait(fresh.close());
        }
        syncDisk();
        importBest =
            std::min(importBest, timeMs([&] {
                         // Created within the timed work, so opening the live database counts as
                         // part of the import.
                         auto live = std::make_shared<DiaryDatabase>();
                         bench::run(service.importPackage(
                             live, package, std::make_shared<LocalStorageService>(), phaseClock()));
                     }));
        // Over a full diary, which is replaced.
        syncDisk();
        // The home is still the target, which now holds what the import above wrote. The same
        // package thus replaces a diary of equal size, and the added time is the price of
        // replacing.
        overBest =
            std::min(overBest, timeMs([&] {
                         auto live = std::make_shared<DiaryDatabase>();
                         bench::run(service.importPackage(
                             live, package, std::make_shared<LocalStorageService>(), phaseClock()));
                     }));
        // The replaced diary is removed after the import has returned; that
        // must not run into the next figure.
        removalBest = std::min(removalBest, timeMs([] { waitForImportLeftovers(); }));
        // Only after the wait above, since the removal of the old diary works inside this home.
        // The source home must be back in use before the next run exports from it.
        bench::removeHome(target);
        bench::useHome(source);
    }

    // For comparison, what cp left in the page cache written out as well: the
    // import makes what it staged durable before it swaps, which cp -r never
    // does. Measured last, as deleting written files keeps this disk busy.
    {
        const QString copyTarget = work + QStringLiteral("/cp-synced");
        syncDisk();
        // The sync before the clock clears out older writes, so the one inside it waits mainly for
        // this copy.
        copySyncBest = timeMs([&] {
            QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), mediaFolder, copyTarget});
            syncDisk();
        });
        QDir(copyTarget).removeRecursively();
    }
    // Each ratio divides a best time by the best cp -r time: a copy of 200 ms and an export of 250
    // ms print 1.25.
    std::printf("cp -r of the media folder:        %8.1f ms (floor)\n", copyBest);
    std::printf("export:                           %8.1f ms  ratio %.2f\n", exportBest,
                exportBest / copyBest);
    std::printf("import into an empty diary:       %8.1f ms  ratio %.2f\n", importBest,
                importBest / copyBest);
    std::printf("import over a full diary:         %8.1f ms  ratio %.2f\n", overBest,
                overBest / copyBest);
    std::printf("  then the replaced diary removed:  %8.1f ms  (after the import returned)\n",
                removalBest);
    std::printf("budget: export and import within 1.3x of cp -r\n");
    std::printf("for comparison, cp -r then sync:  %8.1f ms\n", copySyncBest);
    // A row for comparison only, so it has "-" in place of a budget and passes true as its
    // verdict.
    bench::printRow(QStringLiteral("for comparison: cp -r, then sync"), entryCount,
                    bench::millis(copySyncBest), QStringLiteral("cp -r ") + bench::millis(copyBest),
                    QStringLiteral("-"), true);
    const QString floor = QStringLiteral("cp -r ") + bench::millis(copyBest);
    // A copy of 200 ms allows 260 ms. The rows below judge the unrounded times, not the printed
    // text.
    const QString budget = QStringLiteral("1.3x = ") + bench::millis(1.3 * copyBest);
    bench::printRow(QStringLiteral("migration export"), entryCount, bench::millis(exportBest),
                    floor, budget, exportBest <= 1.3 * copyBest);
    bench::printRow(QStringLiteral("migration import, empty diary"), entryCount,
                    bench::millis(importBest), floor, budget, importBest <= 1.3 * copyBest);
    bench::printRow(QStringLiteral("migration import, over a full diary"), entryCount,
                    bench::millis(overBest), floor, budget, overBest <= 1.3 * copyBest);
    bench::removeHome(home);
    // A missed budget shows only in the printed rows; the exit status stays 0.
    return 0;
}
