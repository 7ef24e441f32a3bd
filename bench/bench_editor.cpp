// The editor with an entry of 20 photos (3000x2000 JPEGs, each its own file)
// in a large diary: from creating the page to every thumbnail shown, beside
// decoding the same 20 photos at the tiles' size one after another; and saving
// an edited entry, from the press on the save button to the success toast,
// beside one SQLite transaction writing the same rows. The first figure is
// measured with an empty thumbnail cache, then again with the one the first
// opening left.
//
//   bench_editor [entries] [runs]      (defaults 10000, 5)

#include "core/platform/memory_allocator.h"
#include "core/container/app_container.h"
#include "core/controllers/diary_controller.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/data/diary_database.h"
#include "core/platform/local_storage_service.h"
#include "kit/action_button.h"
#include "kit/app_snack_bar.h"
#include "support/bench_media.h"
#include "support/bench_rows.h"
#include "support/bench_run.h"
#include "support/diary_fixture.h"
#include "ui/media/media_thumbnail_cache.h"
#include "ui/media/visual_media_tile.h"
#include "ui/pages/editor_page.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <cstdio>

using namespace velmora;

namespace {

// Adding the bool from hasPicture() counts 1 for a tile that shows its picture and 0 for one still
// waiting. The tiles are looked up afresh on each call, so tiles the page adds later are counted
// too.
int picturesShown(QWidget* page) {
    int count = 0;
    for (auto* tile : page->findChildren<VisualMediaTile*>()) count += tile->hasPicture();
    return count;
}

// sendEvent delivers both events before it returns, so whatever the button does directly on a
// click has been done by then. Press and release share the centre point, which keeps the release
// inside the button, as a click needs. The release names the left button as its cause but reports
// none still held.
void press(QWidget* button) {
    const QPointF centre = QRectF(button->rect()).center();
    QMouseEvent down(QEvent::MouseButtonPress, centre, button->mapToGlobal(centre), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, centre, button->mapToGlobal(centre), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &up);
}

// The characters to insert travel in the event's text; the key code stays Key_X whatever the text
// is.
void type(QWidget* field, const QString& text) {
    field->setFocus();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, text);
    QApplication::sendEvent(field, &key);
}

}  // namespace

int main(int argc, char** argv) {
    // The platform plugin is chosen while QApplication is constructed, so this has to be set
    // before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    configureMemoryAllocator();  // as the program's main does
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int entries = bench::entriesArgument(argc, argv, 10000);
    // atoi gives 0 for text that is no number, and max turns that into 1. At least one run is
    // needed, or the best times below would stay at their starting 1e300.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const QString home = bench::cloneCachedDiary(entries);
    AppContainer container;
    auto diary = container.read(diaryControllerProvider);
    // The diary is loaded before any clock starts, so its first read is in none of the figures.
    // The save loop below also relies on the state holding a value.
    bench::run(diary->future());

    const bench::MediaPool pool = bench::preparedMediaPool();
    LocalStorageService storage;
    QList<DiaryMedia> photos;
    for (int i = 0; i < 20; ++i) {
        DiaryMedia item;
        item.id = QStringLiteral("editor-photo-%1").arg(i);
        item.type = MediaType::image;
        item.path = storage.imagesDirectory() + QLatin1Char('/') + item.id + QStringLiteral(".jpg");
        // The pool may hold fewer than 20 photos, so the index wraps: with 8 of them, item 8 takes
        // source 0 again, but under its own path editor-photo-8.jpg. No two items share a path or
        // an id.
        bench::placeFile(pool.photos[i % pool.photos.size()], item.path);
        item.origin = MediaOrigin::imported;
        photos << item;
    }
    DiaryEntry entry = bench::run(diary->addEntry(
        QStringLiteral("Twenty photos"), QStringLiteral("A day out."), DiaryMood::defaults().front(),
        std::nullopt, {}, photos, std::nullopt));

    QWidget window;
    window.resize(1400, 900);
    window.show();
    // Opens the editor on the entry and stores the milliseconds until 20 tiles have pictures. The
    // clock starts before the constructor, so building and laying out the page count as well. The
    // caller must delete the returned page, or it would stay in the window beside the next one.
    auto open = [&](double* ms) {
        MediaThumbnailCache::shared().clear();
        QElapsedTimer t;
        t.start();
        auto* page = new EditorPage(PageContext{&container, nullptr, {}}, entry, &window);
        page->resize(window.size());
        page->show();
        bench::waitUntil([&] { return picturesShown(page) >= 20; });
        *ms = t.nsecsElapsed() / 1e6;
        // The wait can end without all the pictures; the line printed here marks a time that does
        // not stand for a full page.
        if (picturesShown(page) < 20) std::printf("only %d thumbnails shown\n", picturesShown(page));
        return page;
    };
    double coldMs = 0;
    EditorPage* page = open(&coldMs);
    // The longest tile side in device pixels, put through bucketEdge, is the size used for the
    // decodes below. A tile of 128x96 at a pixel ratio of 2 passes 256. The tiles belong to the
    // page, so this must be worked out before the page is deleted.
    int edge = 0;
    for (auto* tile : page->findChildren<VisualMediaTile*>())
        edge = std::max(edge, MediaThumbnailCache::bucketEdge(
                                  int(std::max(tile->width(), tile->height()) *
                                      tile->devicePixelRatioF())));
    delete page;
    double warmBest = 1e300;
    for (int r = 0; r < runs; ++r) {
        double ms = 0;
        // The time is stored before open returns, so tearing the page down is not part of it.
        delete open(&ms);
        warmBest = std::min(warmBest, ms);
    }
    double decodeBest = 1e300;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        // The decodes run in turn on this thread and their results are dropped; only the time
        // matters.
        for (const DiaryMedia& m : photos) MediaThumbnailCache::decodePhoto(m.path, edge);
        decodeBest = std::min(decodeBest, t.nsecsElapsed() / 1e6);
    }
    std::printf("editor with 20 photos, thumbnails %d px: first %.1f ms, again %.1f ms; "
                "20 decodes %.1f ms\n",
                edge, coldMs, warmBest, decodeBest);
    // The first opening is a single sample, while the decode time is the best of the runs. If the
    // decodes take 200 ms, the row passes up to 300 ms.
    bench::printRow(QStringLiteral("editor open, 20 photos (first)"), entries,
                    bench::millis(coldMs), QStringLiteral("decode ") + bench::millis(decodeBest),
                    QStringLiteral("1.5x = ") + bench::millis(1.5 * decodeBest),
                    coldMs <= 1.5 * decodeBest);
    bench::printRow(QStringLiteral("editor open, 20 photos (again)"), entries,
                    bench::millis(warmBest), QStringLiteral("decode ") + bench::millis(decodeBest),
                    QStringLiteral("1.5x = ") + bench::millis(1.5 * decodeBest),
                    warmBest <= 1.5 * decodeBest);

    // Saving: press to the success toast.
    double saveBest = 1e300;
    for (int r = 0; r < runs; ++r) {
        // Each run saves a changed title, so the next editor starts from the entry as the diary
        // now holds it, found by its id.
        for (const DiaryEntry& e : diary->state().value()) {
            if (e.id == entry.id) entry = e;
        }
        auto* editor = new EditorPage(PageContext{&container, nullptr, {}}, entry, &window);
        editor->resize(window.size());
        editor->show();
        // Lets the events queued by showing the page run now instead of inside the timed part.
        QCoreApplication::processEvents();
        // Gives the editor a change to save.
        type(editor->titleEdit(), QStringLiteral("x"));
        // A success toast left by the previous run would satisfy the wait below at once and give a
        // time near zero. On the first run there may be none, and deleting null does nothing.
        delete AppSnackBarOverlay::current();
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        press(editor->saveButton());
        // A toast of another tone, such as one for an error, does not end the wait.
        bench::waitUntil([] {
            auto* toast = AppSnackBarOverlay::current();
            return toast && toast->panel()->tone() == AppSnackBarTone::success;
        });
        saveBest = std::min(saveBest, t.nsecsElapsed() / 1e6);
        if (!AppSnackBarOverlay::current()) std::printf("no toast after the save\n");
        delete editor;
    }
    // The editors hold a pointer to the container, so it is disposed only after the last of them
    // is deleted.
    container.dispose();

    double transactionBest = 1e300;
    {
        // The braces around this part close the connection before the home folder is removed.
        // Without the create flag, a missing file throws instead of becoming a new, empty
        // database.
        SQLite::Database db(DiaryDatabase::defaultPath().toStdString(), SQLite::OPEN_READWRITE);
        // SQLite keeps this setting per connection, and it is normally off until asked for.
        db.exec("PRAGMA foreign_keys = ON;");
        const std::string id = entry.id.toStdString();
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            // Started before the transaction, so beginning it and preparing the three statements
            // are counted.
            t.start();
            SQLite::Transaction transaction(db);
            SQLite::Statement update(db, "UPDATE diary_entries SET title = ? WHERE id = ?;");
            // The number makes the title differ from one run to the next.
            update.bind(1, "Twenty photos " + std::to_string(r));
            update.bind(2, id);
            update.exec();
            // The old rows go first, as the same 20 ids are inserted again in every run.
            SQLite::Statement remove(db, "DELETE FROM diary_media WHERE diary_id = ?;");
            remove.bind(1, id);
            remove.exec();
            SQLite::Statement insert(db,
                                     "INSERT INTO diary_media (id, diary_id, type, path, added_at, "
                                     "origin) VALUES (?, ?, 'image', ?, 1700000000000, 'imported');");
            for (const DiaryMedia& m : photos) {
                // A statement that has been stepped must be reset before new values can be bound.
                // On the first photo this changes nothing.
                insert.reset();
                insert.bind(1, m.id.toStdString());
                insert.bind(2, id);
                insert.bind(3, m.path.toStdString());
                insert.exec();
            }
            // The commit belongs inside the clock, since it makes the changes durable. Left out,
            // the transaction would be rolled back when it goes out of scope.
            transaction.commit();
            transactionBest = std::min(transactionBest, t.nsecsElapsed() / 1e6);
        }
    }
    std::printf("save press to toast: %.1f ms; one transaction: %.1f ms\n", saveBest,
                transactionBest);
    // The limit is a fixed 50 ms; the transaction time is shown for comparison and does not decide
    // the result.
    bench::printRow(QStringLiteral("save, press to success toast"), entries,
                    bench::millis(saveBest),
                    QStringLiteral("transaction ") + bench::millis(transactionBest),
                    QStringLiteral("50 ms"), saveBest <= 50);
    bench::removeHome(home);
    return 0;
}
