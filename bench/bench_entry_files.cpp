// The file work of one entry in a large diary, each beside the shell command
// that moves or copies the same files: trash and restore of an entry with 10
// attachments beside `mv` there and back, and the export of an entry with 20
// photos beside `cp` of them. Best of a few runs each, through the same
// controllers and service the pages use.
//
//   bench_entry_files [entries] [runs]      (defaults 10000, 5)

#include "core/container/app_container.h"
#include "core/controllers/diary_controller.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/controllers/trash_diary_controller.h"
#include "core/export/diary_export_providers.h"
#include "core/export/diary_export_service.h"
#include "core/localization/app_strings.h"
#include "core/platform/local_storage_service.h"
#include "support/bench_media.h"
#include "support/bench_rows.h"
#include "support/bench_run.h"
#include "support/diary_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>

#include <algorithm>
#include <stdexcept>
#include <cstdio>

using namespace velmora;

namespace {

double timeMs(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

void runOrFail(const QString& program, const QStringList& arguments) {
    if (QProcess::execute(program, arguments) != 0)
        std::printf("%s failed\n", qPrintable(program));
}

// count attachments of the pool's kinds, each a file of its own in the live folders.
QList<DiaryMedia> attachments(int count, bool photosOnly) {
    const bench::MediaPool pool = bench::preparedMediaPool();
    LocalStorageService storage;
    QList<DiaryMedia> media;
    for (int i = 0; i < count; ++i) {
        const int kind = photosOnly ? 0 : i % 3;
        const QStringList& sources = kind == 0 ? pool.photos : kind == 1 ? pool.recordings : pool.videos;
        const MediaType type = kind == 0 ? MediaType::image : kind == 1 ? MediaType::audio : MediaType::video;
        const QString source = sources[i % sources.size()];
        DiaryMedia item;
        item.id = QStringLiteral("bench-%1-%2").arg(photosOnly ? 'p' : 'm').arg(i);
        item.type = type;
        item.path = storage.directoryForType(type, false) + QLatin1Char('/') + item.id +
                    QLatin1Char('.') + QFileInfo(source).suffix();
        // A real copy: the export copies bytes, as it would of a photo from a phone.
        QFile::remove(item.path);
        QFile::copy(source, item.path);
        item.origin = MediaOrigin::imported;
        media << item;
    }
    return media;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int entries = bench::entriesArgument(argc, argv, 10000);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const QString home = bench::cloneCachedDiary(entries);
    AppContainer container;
    auto diary = container.read(diaryControllerProvider);
    bench::run(diary->future());
    const DiaryMood mood = DiaryMood::defaults().front();

    // Trash and restore, against mv of the same files there and back.
    DiaryEntry entry = bench::run(diary->addEntry(QStringLiteral("Ten attachments"),
                                                  QStringLiteral("text"), mood, std::nullopt, {},
                                                  attachments(10, false), std::nullopt));
    double trashBest = 1e300, mvBest = 1e300;
    const QString aside = home + QStringLiteral("/aside");
    QDir().mkpath(aside);
    for (int r = 0; r < runs; ++r) {
        const double trashMs = timeMs([&] { bench::run(diary->moveEntryToTrash(entry)); });
        // The trash page reads the trash anew when it opens; not timed.
        container.invalidate(trashDiaryControllerProvider);
        auto trash = container.read(trashDiaryControllerProvider);
        const auto trashed = bench::run(trash->future());
        auto found = std::find_if(trashed.begin(), trashed.end(),
                                  [&](const DiaryEntry& e) { return e.id == entry.id; });
        if (found == trashed.end()) throw std::runtime_error("the entry is not in the trash");
        const DiaryEntry inTrash = *found;
        const double restoreMs = timeMs([&] { bench::run(trash->restoreEntries({inTrash})); });
        trashBest = std::min(trashBest, trashMs + restoreMs);
        // Restored files have new names: the entry as the list now holds it.
        container.invalidate(diaryControllerProvider);
        diary = container.read(diaryControllerProvider);
        bool listed = false;
        for (const DiaryEntry& e : bench::run(diary->future())) {
            if (e.id == entry.id) {
                entry = e;
                listed = true;
            }
        }
        if (!listed) throw std::runtime_error("the restored entry is not listed");
        QStringList paths;
        for (const DiaryMedia& m : entry.media) paths << m.path;
        mvBest = std::min(mvBest, timeMs([&] {
            runOrFail(QStringLiteral("mv"), paths + QStringList{aside});
            QStringList back;
            for (const QString& p : paths) back << aside + QLatin1Char('/') + QFileInfo(p).fileName();
            runOrFail(QStringLiteral("mv"), back + QStringList{QFileInfo(paths.front()).absolutePath()});
        }));
    }
    // Ten files of three kinds go back to three folders: the floor is one mv
    // each way per folder.
    std::printf("trash + restore, 10 attachments: %.1f ms; mv there and back: %.1f ms\n",
                trashBest, mvBest);
    bench::printRow(QStringLiteral("trash and restore, 10 attachments"), entries,
                    bench::millis(trashBest), QStringLiteral("mv ") + bench::millis(mvBest),
                    bench::millis(2 * mvBest + 20), trashBest <= 2 * mvBest + 20);

    // Export of 20 photos, against cp of the same files.
    const DiaryEntry photos = bench::run(diary->addEntry(
        QStringLiteral("Twenty photos"), QStringLiteral("text"), mood, std::nullopt, {},
        attachments(20, true), std::nullopt));
    auto exporter = container.read(diaryExportServiceProvider);
    double exportBest = 1e300, cpBest = 1e300;
    for (int r = 0; r < runs; ++r) {
        const QString target = home + QStringLiteral("/export-%1").arg(r);
        QDir().mkpath(target);
        QProcess::execute(QStringLiteral("sync"), {});
        exportBest = std::min(exportBest, timeMs([&] {
            bench::run(exporter->exportEntry(target, photos, AppStrings(QLocale(QLocale::English))));
        }));
        const QString copies = home + QStringLiteral("/cp-%1").arg(r);
        QDir().mkpath(copies);
        QStringList paths;
        for (const DiaryMedia& m : photos.media) paths << m.path;
        QProcess::execute(QStringLiteral("sync"), {});
        cpBest = std::min(cpBest, timeMs([&] {
            runOrFail(QStringLiteral("cp"), paths + QStringList{copies});
        }));
        QDir(target).removeRecursively();
        QDir(copies).removeRecursively();
    }
    std::printf("entry export, 20 photos: %.1f ms; cp: %.1f ms\n", exportBest, cpBest);
    bench::printRow(QStringLiteral("entry export, 20 photos"), entries, bench::millis(exportBest),
                    QStringLiteral("cp ") + bench::millis(cpBest),
                    QStringLiteral("1.3x = ") + bench::millis(1.3 * cpBest),
                    exportBest <= 1.3 * cpBest);
    container.dispose();
    bench::removeHome(home);
    return 0;
}
