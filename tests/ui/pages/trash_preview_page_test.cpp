/*
 * Takes one trashed entry from the trash page into its preview and back through a real router,
 * restoring it on the way, and then checks the row and its photo on disk. While the data layer
 * lock is held, the restore must stay pending with the preview still open; after the release the
 * router has to land on the trash page again. A second test builds the preview without a usable
 * entry and expects only the empty text.
 */
#include "ui/pages/trash_preview_page.h"

#include "core/container/app_container.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/controllers/trash_diary_controller.h"
#include "core/data/diary_data_providers.h"
#include "core/data/diary_database.h"
#include "core/platform/local_storage_service.h"
#include "kit/action_button.h"
#include "kit/app_router.h"
#include "kit/app_snack_bar.h"
#include "ui/pages/trash_page.h"
#include "ui/widgets/data_layer_lock.h"
#include "ui/widgets/diary_shell.h"
#include "ui/widgets/entry_readonly_view.h"

#include "await_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::await;
using velmora::test::waitUntil;

namespace {

// The same factories the test needs to reach the pages by path. The preview's definition also
// names "/trash", the location the test expects to be back at after the restore.
std::vector<RouteDefinition> trashRoutes() {
    using T = RouteTransition;
    return {{QStringLiteral("/"), {}, T::section, [](const PageContext&) { return new QWidget; }},
            {QStringLiteral("/trash"), {}, T::section, createTrashPage},
            {QStringLiteral("/trash/preview"), QStringLiteral("/trash"), T::detail,
             createTrashPreviewPage}};
}

// Writes the photo to disk as well as listing it in the entry, since the restore has a real file
// to move. The file is closed when the function returns, before the entry is used.
DiaryEntry trashedWithPhoto(LocalStorageService& storage) {
    DiaryEntry e;
    e.id = QStringLiteral("p");
    e.title = QStringLiteral("Kept for later");
    e.content = QStringLiteral("Some words");
    e.mood = *DiaryMood::byId(QStringLiteral("happy"));
    e.createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    e.trashedAt = QDateTime(QDate(2026, 3, 2), QTime(10, 0));
    QDir().mkpath(storage.trashImagesDirectory());
    DiaryMedia photo;
    photo.id = QStringLiteral("p-photo");
    photo.type = MediaType::image;
    photo.path = storage.trashImagesDirectory() + QStringLiteral("/p.png");
    QFile file(photo.path);
    file.open(QIODevice::WriteOnly);
    file.write("png");
    e.media << photo;
    return e;
}

}  // namespace

TEST(TrashPreviewPageTest, RestoringReturnsToTheTrashWithTheFileBackInPlace) {
    QLocale::setDefault(QLocale(QLocale::English));
    QDir(QFileInfo(DiaryDatabase::defaultPath()).absolutePath()).removeRecursively();
    AppContainer container;
    auto database = container.read(diaryDatabaseProvider);
    auto storage = container.read(localStorageServiceProvider);
    // This copy keeps the path inside the trash folder, so the end of the test can check that the
    // file has left it.
    const DiaryEntry entry = trashedWithPhoto(*storage);
    await(database->insertEntry(entry));
    {
        // The router and its pages use the container, so they live in an inner scope that ends
        // before the container is disposed.
        AppRouter router(&container, trashRoutes());
        QWidget* view = router.view();
        view->resize(1100, 800);
        view->show();
        router.go(QStringLiteral("/trash"));
        auto* trashPage = qobject_cast<TrashPage*>(router.currentPage());
        ASSERT_NE(trashPage, nullptr);
        ASSERT_TRUE(waitUntil([&] { return trashPage->entries().size() == 1; }));
        trashPage->openPreview(trashPage->entries().first());
        ASSERT_TRUE(waitUntil(
            [&] { return router.currentLocation() == QStringLiteral("/trash/preview"); }));
        auto* preview = qobject_cast<TrashPreviewPage*>(router.currentPage());
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->shell()->title(), QStringLiteral("Preview entry"));
        EXPECT_NE(preview->findChild<EntryReadonlyView*>(QStringLiteral("entry-readonly-p")),
                  nullptr);

        ActionButton* restore = preview->restoreButton();
        ASSERT_NE(restore, nullptr);
        // While the data layer is held, the restore waits and writes nothing.
        auto hold = DataLayerLock::instance().hold();
        QTest::mouseClick(restore, Qt::LeftButton);
        // Checked directly after the click: the button has to lock at once, even though the work
        // behind it is still waiting.
        EXPECT_TRUE(preview->isRestoring());
        EXPECT_FALSE(restore->isPressable());
        // Lets pending work run, so the unchanged rows below show that the restore is really
        // waiting and has not merely had no chance to start.
        QCoreApplication::processEvents();
        EXPECT_EQ(await(database->listTrashedEntries()).size(), 1);
        EXPECT_TRUE(await(database->listEntries()).isEmpty());
        EXPECT_EQ(router.currentLocation(), QStringLiteral("/trash/preview"));
        hold.release();
        // A depth of 1 means the preview was left behind, not that a second trash page was stacked
        // on top of it.
        ASSERT_TRUE(waitUntil([&] {
            return router.currentLocation() == QStringLiteral("/trash") && router.depth() == 1;
        }));
        ASSERT_NE(AppSnackBarOverlay::current(), nullptr);
        EXPECT_EQ(AppSnackBarOverlay::current()->panel()->message(),
                  QStringLiteral("Restored 1 entry."));
        // Asks the router for the page again and does not rely on the earlier pointer still being
        // the current page.
        auto* back = qobject_cast<TrashPage*>(router.currentPage());
        ASSERT_NE(back, nullptr);
        ASSERT_TRUE(waitUntil([&] { return back->message()->isVisible(); }));
        EXPECT_EQ(back->message()->text(), QStringLiteral("Trash is empty."));
    }
    EXPECT_FALSE(QFile::exists(entry.media[0].path));
    const auto active = await(database->listEntries());
    ASSERT_EQ(active.size(), 1);
    EXPECT_FALSE(active[0].trashedAt.has_value());
    // The stored path must have changed along with the file, or the active entry would point at a
    // photo that is no longer there.
    EXPECT_EQ(QFileInfo(active[0].media[0].path).absolutePath(), storage->imagesDirectory());
    EXPECT_TRUE(QFile::exists(active[0].media[0].path));
    // The toast is reached through a static function, so it is removed here and cannot be taken
    // for one shown by a later test.
    delete AppSnackBarOverlay::current();
    container.dispose();
}

// The entry arrives as an untyped std::any, so the page has to cope with no value, with a value of
// another type such as the number 42, and with an optional that holds nothing.
TEST(TrashPreviewPageTest, WithoutAnEntryItShowsTheEmptyTextAndNoRestore) {
    QLocale::setDefault(QLocale(QLocale::English));
    struct Case {
        const char* name;
        std::any extra;
    };
    for (const Case& c : {Case{"nothing", std::any()}, Case{"not an entry", std::any(42)},
                          Case{"an empty optional", std::any(std::optional<DiaryEntry>())}}) {
        SCOPED_TRACE(c.name);
        // No container is set in this context, so the page must be able to show its empty text
        // without one.
        PageContext context;
        context.match.extra = c.extra;
        std::unique_ptr<QWidget> page(createTrashPreviewPage(context));
        auto* preview = qobject_cast<TrashPreviewPage*>(page.get());
        ASSERT_NE(preview, nullptr);
        // Without an entry there is no restore button at all, not just a disabled one.
        EXPECT_EQ(preview->restoreButton(), nullptr);
        auto* empty = page->findChild<QLabel*>(QStringLiteral("trash-preview-empty"));
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->text(), QStringLiteral("No entries yet. Start with your first note."));
    }
}
