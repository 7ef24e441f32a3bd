/*
 * Runs the trash page against a real container, database and media folders, pressing its buttons
 * by object name and then checking widgets, rows and files. The usual path is trashed() to seed,
 * openPage(), click(), then waitUntil() on the page's flags and entries, because restoring and
 * deleting finish asynchronously. The fixture puts a repository that can be told to throw into the
 * container before a page is built, while the tests seed and inspect rows straight through the
 * database. Selection and footer handling are tested on their own, without the fixture. The
 * default locale is shared by the whole process, so the tests that switch to Chinese set English
 * again at the end.
 */
#include "ui/pages/trash_page.h"

#include "core/container/app_container.h"
#include "core/controllers/diary_controller.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/controllers/trash_diary_controller.h"
#include "core/data/diary_data_providers.h"
#include "core/data/diary_database.h"
#include "core/data/sqlite_diary_repository.h"
#include "core/platform/local_storage_service.h"
#include "kit/action_button.h"
#include "kit/app_snack_bar.h"
#include "kit/confirmation_dialog.h"
#include "kit/pill.h"
#include "kit/theme_hub.h"
#include "ui/pages/trash_entry_card.h"
#include "ui/pages/trash_selection.h"
#include "ui/pages/trash_toolbar.h"
#include "ui/widgets/data_layer_lock.h"
#include "ui/widgets/virtual_entry_list.h"

#include "await_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace velmora;
using velmora::test::await;
using velmora::test::waitUntil;

namespace {

// Setting trashedAt is what makes this a trashed entry. All entries built here share one trash
// time, so a test that cares about list order has to change it, as trashed() does. The mood lookup
// is dereferenced unchecked and needs "happy" to exist.
DiaryEntry plainEntry(const QString& id) {
    DiaryEntry e;
    e.id = id;
    e.title = QStringLiteral("Entry ") + id;
    e.content = QStringLiteral("Words of ") + id;
    e.mood = *DiaryMood::byId(QStringLiteral("happy"));
    e.createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    e.trashedAt = QDateTime(QDate(2026, 3, 2), QTime(10, 0));
    return e;
}

QList<DiaryEntry> plainEntries(const QStringList& ids) {
    QList<DiaryEntry> entries;
    for (const QString& id : ids) entries << plainEntry(id);
    return entries;
}

// Keeps the order of the entries, so comparing the result checks the sorting as well as which
// entries are there.
QStringList ids(const QList<DiaryEntry>& entries) {
    QStringList result;
    for (const auto& e : entries) result << e.id;
    return result;
}

// The real repository, whose writes can be made to fail.
class FailingRepository : public SqliteDiaryRepository {
public:
    using SqliteDiaryRepository::SqliteDiaryRepository;
    // Read at the start of each write, so a test can load the page normally and make writes fail
    // afterwards. Rows changed directly through the database ignore it.
    bool failWrites = false;

    // As this is a coroutine, the exception is stored in the returned task and rethrown where the
    // caller awaits it, not at the call itself. Its text matters too: the tests expect "disk full"
    // at the end of the toast.
    QCoro::Task<void> saveEntry(DiaryEntry entry) override {
        if (failWrites) throw std::runtime_error("disk full");
        co_await SqliteDiaryRepository::saveEntry(std::move(entry));
    }
    QCoro::Task<void> deleteEntry(QString id) override {
        if (failWrites) throw std::runtime_error("disk full");
        co_await SqliteDiaryRepository::deleteEntry(std::move(id));
    }
};

// A trash that always lists the same entries.
class FixedTrash : public TrashDiaryController {
public:
    // The entries come from memory, so thousands of them can be listed without inserting a single
    // row.
    FixedTrash(AppContainer& container, QList<DiaryEntry> entries)
        : TrashDiaryController(container), m_entries(std::move(entries)) {}

protected:
    // Returns a copy of the member, so a rebuild of the controller gives the same list again.
    QCoro::Task<QList<DiaryEntry>> build() override { co_return m_entries; }

private:
    QList<DiaryEntry> m_entries;
};

// Gives an empty string while no toast exists, which lets waitUntil() poll it before the toast has
// appeared.
QString toastMessage() {
    AppSnackBarOverlay* toast = AppSnackBarOverlay::current();
    return toast ? toast->panel()->message() : QString();
}

class TrashPageTest : public ::testing::Test {
protected:
    // The order counts. The folder around the database file is removed before the database is read
    // from the container, so no rows of an earlier test survive. English comes first because the
    // expected texts are English.
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English));
        QDir(QFileInfo(DiaryDatabase::defaultPath()).absolutePath()).removeRecursively();
        database = container.read(diaryDatabaseProvider);
        repository = std::make_shared<FailingRepository>(database);
        // The container gets the base pointer while the fixture keeps the derived one, so
        // failWrites can still be flipped on the very object the container hands out.
        container.overrideWith(diaryRepositoryProvider,
                               std::static_pointer_cast<DiaryRepository>(repository));
        storage = container.read(localStorageServiceProvider);
    }
    // The page was given a raw pointer to the container, so it has to be gone before the container
    // is disposed.
    void TearDown() override {
        page.reset();
        container.dispose();
    }

    // Creates the folder on demand, since a test may have removed it between two rounds. The file
    // is flushed and closed when it goes out of scope, so it is complete on disk once the path is
    // returned.
    QString trashFile(const QString& folder, const QString& name) {
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/") + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("bytes of " + name.toUtf8());
        return path;
    }

    // A trashed entry with a photo and a recording in the trash folders; the
    // later the hour, the higher in the list.
    DiaryEntry trashed(const QString& id, int hour) {
        DiaryEntry e = plainEntry(id);
        e.trashedAt = QDateTime(QDate(2026, 3, 2), QTime(hour, 0));
        // For id "a" this writes a.png and a.m4a and adds media with the ids "a-png" and "a-m4a".
        // The entry needs both kinds because images and recordings have separate trash folders.
        for (auto [type, folder, ext] :
             {std::tuple{MediaType::image, storage->trashImagesDirectory(), "png"},
              std::tuple{MediaType::audio, storage->trashAudioDirectory(), "m4a"}}) {
            DiaryMedia m;
            m.id = id + QStringLiteral("-") + QString::fromLatin1(ext);
            m.type = type;
            m.path = trashFile(folder, id + QStringLiteral(".") + QString::fromLatin1(ext));
            m.origin = MediaOrigin::imported;
            e.media << m;
        }
        // Inserted straight into the database, past the controller, so call this before
        // openPage(). The returned entry keeps the trash paths, which lets a test check later
        // whether those files have moved.
        await(database->insertEntry(e));
        return e;
    }

    // Needs at least one trashed entry: the wait ends only when entries are loaded and cards laid
    // out, so an empty trash would time out. The tall window shows the short lists of these tests
    // in full, which card() relies on. A failed ASSERT leaves only this helper, not the test that
    // called it.
    void openPage(int width = 1100) {
        page = std::make_unique<TrashPage>(PageContext{&container, nullptr, {}});
        page->resize(width, 1400);
        page->show();
        ASSERT_TRUE(waitUntil(
            [&] { return !page->entries().isEmpty() && !page->list()->visibleCards().isEmpty(); }));
    }

    // Looks only among the cards on screen. An entry that is scrolled out of view gives null even
    // though it is in the list.
    TrashEntryCard* card(const QString& id) {
        for (DiaryCard* c : page->list()->visibleCards()) {
            if (c->entry().id == id) return qobject_cast<TrashEntryCard*>(c);
        }
        return nullptr;
    }
    // Checks that the button is visible and enabled before sending the mouse event, so a press
    // that could have no effect fails here, with the key in the message, and not later as a
    // timeout.
    void click(const QString& key) {
        auto* button = page->findChild<QAbstractButton*>(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    bool enabled(ActionButton* button) const { return button->isPressable(); }

    // Declared first and therefore destroyed last, after the page and the shared objects that were
    // read from it.
    AppContainer container;
    std::shared_ptr<DiaryDatabase> database;
    std::shared_ptr<FailingRepository> repository;
    std::shared_ptr<LocalStorageService> storage;
    std::unique_ptr<TrashPage> page;
};

}  // namespace

// Each case runs its steps on a fresh selection and then compares the selected entries in list
// order, not in the order of ticking: ticking c, a, b still gives a, b, c.
TEST(TrashSelectionTest, SelectAllClearToggleAndPrune) {
    const QList<DiaryEntry> three = plainEntries({"a", "b", "c"});
    struct Case {
        const char* name;
        std::function<void(TrashSelection&)> steps;
        QList<DiaryEntry> listed;
        QStringList selected;  // in list order
        // True only if the list has entries and each of them is selected.
        bool coversAll;
    };
    const std::vector<Case> cases = {
        {"nothing", [](TrashSelection&) {}, three, {}, false},
        {"one ticked", [](TrashSelection& s) { s.set("b", true); }, three, {"b"}, false},
        {"ticked then unticked",
         [](TrashSelection& s) {
             s.set("b", true);
             s.set("b", false);
         },
         three,
         {},
         false},
        {"select all",
         [&](TrashSelection& s) { s.toggleAll(three); },
         three,
         {"a", "b", "c"},
         true},
        {"select all from a partial selection",
         [&](TrashSelection& s) {
             // With only c ticked the list is not covered, so toggling fills the selection up to
             // a, b, c and does not clear it.
             s.set("c", true);
             s.toggleAll(three);
         },
         three,
         {"a", "b", "c"},
         true},
        {"select all twice clears",
         [&](TrashSelection& s) {
             // The first call selects all three; the second finds them covered and clears them.
             s.toggleAll(three);
             s.toggleAll(three);
         },
         three,
         {},
         false},
        {"every one ticked by hand covers all",
         [](TrashSelection& s) {
             for (const char* id : {"c", "a", "b"}) s.set(id, true);
         },
         three,
         {"a", "b", "c"},
         true},
        {"pruned to the entries still listed",
         [&](TrashSelection& s) {
             // From a, b, c, pruning to a, c, d drops b but does not add d. As d is listed and
             // unselected, the list is not covered.
             s.toggleAll(three);
             s.prune(plainEntries({"a", "c", "d"}));
         },
         plainEntries({"a", "c", "d"}),
         {"a", "c"},
         false},
        {"restored ones leave, the others stay",
         [&](TrashSelection& s) {
             s.set("a", true);
             s.set("c", true);
             s.remove(plainEntries({"a"}));
         },
         three,
         {"c"},
         false},
        {"an empty list is never covered",
         [&](TrashSelection& s) {
             // A plain "each listed entry is selected" check would hold for an empty list, so this
             // case pins down that the answer is false.
             s.toggleAll(three);
             s.prune({});
         },
         {},
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrashSelection selection;
        c.steps(selection);
        EXPECT_EQ(ids(selection.selectedIn(c.listed)), c.selected);
        EXPECT_EQ(selection.coversAll(c.listed), c.coversAll);
    }
}

TEST(TrashCardFooterTest, FooterItemsGivenAgainStayAlive) {
    // A recycled trash card hands its mood and trash-time pills to the summary
    // again for every entry it shows.
    EntryListPreview preview;
    preview.setEntry(plainEntry(QStringLiteral("a")));
    // A QPointer turns null when its widget is destroyed, which is how the test can tell
    // afterwards which of the two was deleted.
    QPointer<QWidget> kept = new QWidget;
    QPointer<QWidget> dropped = new QWidget;
    preview.setFooter({kept, dropped});
    preview.setFooter({kept});
    // Widgets released with deleteLater() die only when this event is delivered, and no event loop
    // runs here. Without this line a widget already marked for deletion would still look alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->parentWidget(), &preview);
    EXPECT_FALSE(dropped);
}

// The hours 10, 9 and 8 put the entries in the order a, b, c, so index 2 further down is c.
TEST_F(TrashPageTest, ToolbarFollowsTheSelectionAndPrunesEntriesRestoredElsewhere) {
    trashed("a", 10);
    trashed("b", 9);
    trashed("c", 8);
    openPage();
    TrashToolbar* bar = page->toolbar();
    EXPECT_EQ(ids(page->entries()), QStringList({"a", "b", "c"}));
    EXPECT_EQ(bar->countPill()->text(), QStringLiteral("0 selected"));
    // Nothing selected: neither restore nor empty, though the trash is not empty.
    EXPECT_FALSE(enabled(bar->restoreButton()));
    EXPECT_FALSE(enabled(bar->clearButton()));
    EXPECT_EQ(bar->toggleAllButton()->text(), QStringLiteral("Select all"));

    click(QStringLiteral("trash-entry-select-b"));
    EXPECT_TRUE(card("b")->isSelected());
    EXPECT_EQ(bar->countPill()->text(), QStringLiteral("1 selected"));
    EXPECT_TRUE(enabled(bar->restoreButton()));
    EXPECT_TRUE(enabled(bar->clearButton()));

    click(QStringLiteral("trash-select-all"));
    EXPECT_EQ(bar->countPill()->text(), QStringLiteral("3 selected"));
    EXPECT_EQ(bar->toggleAllButton()->text(), QStringLiteral("Clear selection"));
    for (const char* id : {"a", "b", "c"}) EXPECT_TRUE(card(id)->isSelected()) << id;
    // With all three selected, the same button now clears.
    click(QStringLiteral("trash-select-all"));
    EXPECT_TRUE(page->selection().isEmpty());
    EXPECT_FALSE(card("b")->isSelected());
    EXPECT_EQ(bar->toggleAllButton()->text(), QStringLiteral("Select all"));

    // Restored from elsewhere (the preview page): gone from the list and the selection.
    click(QStringLiteral("trash-entry-select-a"));
    click(QStringLiteral("trash-entry-select-c"));
    // This is the controller from the page's own container, so the page has to learn of the change
    // from the controller's state, without a click of its own.
    auto trash = container.read(trashDiaryControllerProvider);
    await(trash->restoreEntries({page->entries().at(2)}));
    ASSERT_TRUE(waitUntil([&] { return page->entries().size() == 2; }));
    EXPECT_EQ(ids(page->selection().selectedIn(page->entries())), QStringList({"a"}));
    // selectedIn() looks only at listed entries and would hide a leftover id. The bare count shows
    // that c really left the selection.
    EXPECT_EQ(page->selection().count(), 1);
    EXPECT_EQ(bar->countPill()->text(), QStringLiteral("1 selected"));

    // In Chinese the pill counts in its own words.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(page.get(), &change);
    EXPECT_EQ(bar->countPill()->text(), QStringLiteral("已选中 1 篇"));
    EXPECT_EQ(bar->toggleAllButton()->text(), QStringLiteral("全选"));
    QLocale::setDefault(QLocale(QLocale::English));
}

// Runs the same three entries through both outcomes. With a and d selected and b left alone, each
// round checks the files and rows that should change as well as those that must stay.
TEST_F(TrashPageTest, RestoringOrEmptyingTheSelectedEntriesMovesOrDeletesTheirFiles) {
    struct Case {
        const char* name;
        bool restore;
        QString toast;
    };
    for (const Case& c : {Case{"restore selected", true, "Restored 2 entries."},
                          Case{"empty the selected", false, "Permanently deleted 2 entries."}}) {
        SCOPED_TRACE(c.name);
        // Both rounds use the same ids and file names, so everything from the first has to go.
        // Closing the page and invalidating the controller makes the next page load afresh and not
        // show the earlier list.
        page.reset();
        container.invalidate(trashDiaryControllerProvider);
        for (const auto& e : await(database->listTrashedEntries())) {
            await(database->deleteEntry(e.id));
        }
        for (const auto& e : await(database->listEntries())) await(database->deleteEntry(e.id));
        // A restored a.png left in a live folder would break the later check that a permanent
        // deletion leaves those folders without files.
        for (const QString& folder :
             {storage->imagesDirectory(), storage->audioDirectory(),
              storage->trashImagesDirectory(), storage->trashAudioDirectory()}) {
            QDir(folder).removeRecursively();
        }
        const DiaryEntry a = trashed("a", 10);
        const DiaryEntry b = trashed("b", 9);
        const DiaryEntry d = trashed("d", 8);
        openPage();
        click(QStringLiteral("trash-entry-select-a"));
        click(QStringLiteral("trash-entry-select-d"));

        if (c.restore) {
            click(QStringLiteral("trash-restore-selected"));
            // Checked right after the click, so the busy flag must go up at once and not only when
            // the first write begins.
            EXPECT_TRUE(page->isRestoring());
        } else {
            click(QStringLiteral("trash-clear-trash"));
            // Emptying asks first, and the dialog is a child of the page. The count in its text is
            // that of the selected entries, 2, not the 3 in the trash.
            auto* dialog = page->findChild<ConfirmationDialog*>();
            ASSERT_NE(dialog, nullptr);
            auto* message =
                dialog->findChild<QLabel*>(QStringLiteral("confirmation-dialog-message"));
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(message->text(),
                      QStringLiteral("This permanently deletes 2 entries and all linked images, "
                                     "audio, and video files."));
            // The deletion may already be over by the first look: its outcome
            // below is what counts.
            dialog->finish(true);
        }
        // The flags alone would not do, as they may drop before the list is refreshed. Waiting for
        // one entry as well makes sure the checks below see the final state.
        ASSERT_TRUE(waitUntil([&] {
            return !page->isRestoring() && !page->isDeleting() && page->entries().size() == 1;
        }));
        EXPECT_EQ(toastMessage(), c.toast);
        EXPECT_EQ(ids(page->entries()), QStringList({"b"}));
        EXPECT_TRUE(page->selection().isEmpty());
        EXPECT_TRUE(page->list()->isVisible());
        // The entry left in the trash keeps its files there.
        for (const DiaryMedia& m : b.media) EXPECT_TRUE(QFile::exists(m.path));
        // The selected ones' files left the trash folders...
        for (const DiaryEntry& e : {a, d}) {
            for (const DiaryMedia& m : e.media)
                EXPECT_FALSE(QFile::exists(m.path)) << m.id.toStdString();
        }
        const QList<DiaryEntry> active = await(database->listEntries());
        if (c.restore) {
            // ...into the live folders, under the rows of the active entries.
            ASSERT_EQ(ids(active).size(), 2);
            // A restored row must agree with the disk: no trash time left, and each media path
            // pointing at an existing file in the live folder for its type.
            for (const DiaryEntry& e : active) {
                EXPECT_FALSE(e.trashedAt.has_value());
                ASSERT_EQ(e.media.size(), 2);
                for (const DiaryMedia& m : e.media) {
                    EXPECT_TRUE(QFile::exists(m.path)) << m.id.toStdString();
                    EXPECT_EQ(QFileInfo(m.path).absolutePath(),
                              storage->directoryForType(m.type, false));
                }
            }
        } else {
            // ...for good: nothing in the live folders and no rows.
            EXPECT_TRUE(active.isEmpty());
            EXPECT_TRUE(QDir(storage->imagesDirectory()).isEmpty(QDir::Files));
            EXPECT_TRUE(QDir(storage->audioDirectory()).isEmpty(QDir::Files));
        }
        // Asks the database too, since the list on the page could be right while the rows are not.
        EXPECT_EQ(ids(await(database->listTrashedEntries())), QStringList({"b"}));
    }
}

// Both entries are selected when the button on a's card is pressed. Only a may be restored; b has
// to stay in the trash and stay selected.
TEST_F(TrashPageTest, ACardsRestoreTakesOnlyThatEntryOutOfTheSelection) {
    trashed("a", 10);
    trashed("b", 9);
    openPage();
    click(QStringLiteral("trash-entry-select-a"));
    click(QStringLiteral("trash-entry-select-b"));
    click(QStringLiteral("trash-entry-restore-a"));
    // Restoring and deleting exclude each other, in the toolbar and on the cards.
    EXPECT_FALSE(enabled(page->toolbar()->restoreButton()));
    EXPECT_FALSE(enabled(page->toolbar()->clearButton()));
    ASSERT_TRUE(waitUntil([&] { return !page->isRestoring() && page->entries().size() == 1; }));
    EXPECT_EQ(toastMessage(), QStringLiteral("Restored 1 entry."));
    EXPECT_EQ(ids(page->selection().selectedIn(page->entries())), QStringList({"b"}));
    EXPECT_TRUE(card("b")->isSelected());
    EXPECT_TRUE(enabled(page->toolbar()->restoreButton()));
    // Once the restore is over, the remaining card's button must be pressable again, not just
    // those in the toolbar.
    auto* restoreB = page->findChild<ActionButton*>(QStringLiteral("trash-entry-restore-b"));
    ASSERT_NE(restoreB, nullptr);
    EXPECT_TRUE(restoreB->isPressable());
}

// Each round makes the write fail, checks what the user sees, then opens the page again with
// working writes to show that the failure left nothing stuck.
TEST_F(TrashPageTest, AFailedWriteKeepsTheSelectionAndThePageUsable) {
    struct Case {
        const char* name;
        const char* button;
        QString toast;
    };
    for (const Case& c : {Case{"restore", "trash-restore-selected", "Restore failed: disk full"},
                          Case{"empty", "trash-clear-trash", "Empty trash failed: disk full"}}) {
        SCOPED_TRACE(c.name);
        page.reset();
        // The first round leaves the controller in a failed state, so it is invalidated before the
        // second one loads.
        container.invalidate(trashDiaryControllerProvider);
        for (const auto& e : await(database->listTrashedEntries())) {
            await(database->deleteEntry(e.id));
        }
        const DiaryEntry a = trashed("a", 10);
        trashed("b", 9);
        openPage();
        click(QStringLiteral("trash-entry-select-a"));
        // Set only after the page has loaded and the entry is ticked, so the write behind the
        // button is the first thing to fail.
        repository->failWrites = true;
        click(QString::fromLatin1(c.button));
        // Only the emptying case opens a dialog. In the restore case the lookup gives null and the
        // step is skipped.
        if (auto* dialog = page->findChild<ConfirmationDialog*>()) dialog->finish(true);
        // The two expected texts differ, so a toast left over from the first round cannot end the
        // second round's wait.
        ASSERT_TRUE(waitUntil([&] { return toastMessage() == c.toast; }));
        EXPECT_FALSE(page->isRestoring());
        EXPECT_FALSE(page->isDeleting());
        EXPECT_EQ(page->selection().count(), 1);
        // The trash shows what the controller reports: its failure.
        EXPECT_TRUE(page->message()->isVisible());
        EXPECT_TRUE(page->message()->text().startsWith(QStringLiteral("Failed to load trash: ")));
        // A failed restore puts the files back into the trash.
        if (QString::fromLatin1(c.name) == QLatin1String("restore")) {
            for (const DiaryMedia& m : a.media)
                EXPECT_TRUE(QFile::exists(m.path)) << m.id.toStdString();
        }

        // Opened again, the trash loads afresh and the buttons work.
        repository->failWrites = false;
        // Both rows must be listed again, which shows that the failed write neither restored nor
        // deleted a.
        openPage();
        EXPECT_EQ(ids(page->entries()), QStringList({"a", "b"}));
        click(QStringLiteral("trash-entry-select-a"));
        EXPECT_TRUE(enabled(page->toolbar()->restoreButton()));
        EXPECT_TRUE(enabled(page->toolbar()->clearButton()));
    }
}

TEST_F(TrashPageTest, APageClosedWhileRestoringDropsTheAnswer) {
    const DiaryEntry a = trashed("a", 10);
    openPage();
    click(QStringLiteral("trash-entry-select-a"));
    click(QStringLiteral("trash-restore-selected"));
    ASSERT_TRUE(page->isRestoring());
    // Clears away any toast that is already up, so the check for null at the end can only fail
    // because of one shown after this point.
    delete AppSnackBarOverlay::current();
    page.reset();
    // The controller belongs to the container and not to the page, so the restore runs to its end
    // after the page is gone: the trash becomes empty and a is active again.
    auto trash = container.read(trashDiaryControllerProvider);
    ASSERT_TRUE(waitUntil([&] { return trash->state().hasValue(); }));
    EXPECT_TRUE(trash->state().value().isEmpty());
    EXPECT_EQ(AppSnackBarOverlay::current(), nullptr);
    EXPECT_EQ(ids(await(database->listEntries())), QStringList({"a"}));
}

// Checks that the number of card widgets depends on the height of the window and not on the number
// of entries.
TEST_F(TrashPageTest, FiveThousandTrashedEntriesMakeOnlyAScreenfulOfCards) {
    QList<DiaryEntry> many;
    for (int i = 0; i < 5000; ++i) many << plainEntry(QStringLiteral("t%1").arg(i));
    // The override has to be in place before openPage(), which builds the page that reads this
    // provider.
    container.overrideWith(trashDiaryControllerProvider,
                           std::static_pointer_cast<TrashDiaryController>(
                               std::make_shared<FixedTrash>(container, many)));
    openPage();
    VirtualEntryList* list = page->list();
    EXPECT_EQ(list->entries().size(), 5000);
    // The count covers cards ever made, not just those on screen. Fewer than 15 after opening, and
    // fewer than 25 after scrolling through the whole list, means cards are reused.
    const int created = list->createdCardCount();
    EXPECT_GT(created, 0);
    EXPECT_LT(created, 15);
    // Jumps far enough each time to replace the cards on screen, then goes to the very end, where
    // t4999 must be the last card.
    for (int y = 0; y < list->contentHeight(); y += 20000) list->scrollToY(y);
    list->scrollToY(list->verticalScrollBar()->maximum());
    EXPECT_LT(list->createdCardCount(), 25);
    EXPECT_EQ(list->visibleCards().last()->entry().id, QStringLiteral("t4999"));
    // Selecting all reaches the recycled cards too.
    page->toggleAll();
    EXPECT_EQ(page->toolbar()->countPill()->text(), QStringLiteral("5000 selected"));
    // Going back to the top binds recycled cards to the first entries again, and they have to show
    // a selection that was made while the list stood at its end.
    list->scrollToY(0);
    EXPECT_TRUE(card(QStringLiteral("t0"))->isSelected());
}

// Builds the page by hand because openPage() waits for an entry, and here the trash is empty.
TEST_F(TrashPageTest, TheEmptyTrashTextFollowsTheLanguageAndTheTheme) {
    page = std::make_unique<TrashPage>(PageContext{&container, nullptr, {}});
    page->resize(900, 700);
    page->show();
    QLabel* message = page->message();
    ASSERT_TRUE(waitUntil([&] { return message->isVisible(); }));
    EXPECT_EQ(message->text(), QStringLiteral("Trash is empty."));
    EXPECT_FALSE(page->list()->isVisible());

    // The theme hub is shared by the whole process, so the preset in use is remembered and
    // published again after the check.
    const DiaryThemePreset before = ThemeHub::current().preset;
    ThemeHub::instance().publish(buildDiaryTheme(DiaryThemePreset::night));
    EXPECT_EQ(message->palette().color(QPalette::WindowText), ThemeHub::current().mutedText());
    ThemeHub::instance().publish(buildDiaryTheme(before));

    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(page.get(), &change);
    EXPECT_EQ(message->text(), QStringLiteral("垃圾桶里还没有日记。"));
    EXPECT_EQ(page->toolbar()->clearButton()->text(), QStringLiteral("永久清空"));
    QLocale::setDefault(QLocale(QLocale::English));
}

// Another holder of the data layer lock must keep these actions from writing. The page shows
// itself as busy meanwhile, and finishes the work once the lock is released.
TEST_F(TrashPageTest, RestoringAndEmptyingWaitWhileTheDataLayerIsHeld) {
    struct Case {
        const char* name;
        const char* button;
        bool confirm;
        // How many active entries remain at the end: a restore moves a there, giving 1, while a
        // permanent deletion leaves 0.
        int activeAfter;
    };
    for (const Case& c : {Case{"restore selected", "trash-restore-selected", false, 1},
                          Case{"empty the selected", "trash-clear-trash", true, 0},
                          Case{"a card's restore", "trash-entry-restore-a", false, 1}}) {
        SCOPED_TRACE(c.name);
        page.reset();
        container.invalidate(trashDiaryControllerProvider);
        for (const auto& e : await(database->listTrashedEntries())) {
            await(database->deleteEntry(e.id));
        }
        // The restored a of an earlier round would still be an active entry here, and each round
        // uses that id again.
        for (const auto& e : await(database->listEntries())) await(database->deleteEntry(e.id));
        trashed("a", 10);
        openPage();
        click(QStringLiteral("trash-entry-select-a"));
        // Taken before the click, so the action meets the lock already held.
        auto hold = DataLayerLock::instance().hold();
        click(QString::fromLatin1(c.button));
        if (c.confirm) {
            auto* dialog = page->findChild<ConfirmationDialog*>();
            ASSERT_NE(dialog, nullptr);
            dialog->finish(true);
        }
        ASSERT_TRUE(waitUntil([&] { return page->isRestoring() || page->isDeleting(); }));
        // Gives the pending action a chance to run on. If it ignored the lock, the row could be
        // gone from the trash by the next check.
        QCoreApplication::processEvents();
        EXPECT_EQ(await(database->listTrashedEntries()).size(), 1);
        hold.release();
        ASSERT_TRUE(waitUntil([&] {
            return !page->isRestoring() && !page->isDeleting() && page->entries().isEmpty();
        }));
        EXPECT_TRUE(await(database->listTrashedEntries()).isEmpty());
        EXPECT_EQ(await(database->listEntries()).size(), c.activeAfter);
    }
}
