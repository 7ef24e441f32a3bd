/*
 * Checks the migration page from button click to final message: folder picker, confirmation,
 * progress, the data layer lock, and what the diary holds afterwards. The fixture replaces the
 * folders and the picker with fakes, and openPage() puts the page behind a router inside a real
 * window, where dialogs and the blocking overlay are looked up. gateCopies() swaps in a migration
 * service whose file copies wait at a CopyGate, so a test can examine the page in the middle of a
 * run. The platform services, the lock, the snack bar, the locale and the theme are shared by the
 * whole process, so tests must leave them in a usable state.
 */
#include "ui/pages/migration_page.h"

#include "core/container/app_container.h"
#include "core/controllers/diary_controller.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/controllers/trash_diary_controller.h"
#include "core/data/diary_data_providers.h"
#include "core/data/diary_repository.h"
#include "core/domain/diary_entry.h"
#include "core/migration/diary_migration_providers.h"
#include "core/migration/migration_files.h"
#include "core/platform/platform_services.h"
#include "kit/action_button.h"
#include "kit/app_router.h"
#include "kit/app_snack_bar.h"
#include "kit/confirmation_dialog.h"
#include "kit/input_block_overlay.h"
#include "kit/theme_hub.h"
#include "ui/pages/migration_page_parts.h"
#include "ui/widgets/data_layer_lock.h"

#include "fake_platform_services.h"
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace velmora;

namespace {

// Holds every file copy of a migration until the test lets it through. The
// copies run on several threads, so more than one may wait at the gate.
struct CopyGate {
    // Starts without permits, so a copy blocks until the test releases one or opens the gate.
    QSemaphore permits;
    std::atomic<bool> open{false};
    // Counts arrivals, including copies still waiting. Tests wait for this to rise to know that a
    // migration has reached its copying step.
    std::atomic<int> entered{0};
    // Copies out of this folder fail once through the gate (after this many
    // of them succeeded).
    QString failFrom;
    std::atomic<int> failAfter{0};
    // Copies out of failFrom seen so far; it is compared with failAfter and then raised in one
    // atomic step, as copies may run in parallel.
    std::atomic<int> fromFolder{0};

    // The arrival is counted before blocking. In the other order a test waiting for the count
    // would wait for a copy that is itself waiting for the test.
    void pass() {
        ++entered;
        if (!open) permits.acquire();
    }
    // Both steps are needed. The flag lets later copies through without a permit, and the permits
    // free those that wait already or that read the flag just before it changed.
    void openAll() {
        open = true;
        permits.release(100000);
    }
};

// Gives an empty string when no snack bar is up, so tests can poll it without checking for null
// first.
QString message() {
    AppSnackBarOverlay* toast = AppSnackBarOverlay::current();
    return toast ? toast->panel()->message() : QString();
}

// No value means no snack bar, which keeps that case apart from a real tone.
std::optional<AppSnackBarTone> tone() {
    AppSnackBarOverlay* toast = AppSnackBarOverlay::current();
    if (!toast) return std::nullopt;
    return toast->panel()->tone();
}

// Keeps the order of the entries, so comparisons with it also check how the list is sorted.
QStringList titles(const QList<DiaryEntry>& entries) {
    QStringList out;
    for (const DiaryEntry& entry : entries) out << entry.title;
    return out;
}

class MigrationPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English));
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Each test gets its own folder. Parameterised test names contain a slash, as in "Name/0";
        // it becomes "Name.0", because the slash would otherwise create a nested folder.
        m_root = QDir(test::homePath())
                     .filePath(QStringLiteral("MigrationPage.") +
                               QString::fromUtf8(info->name()).replace(u'/', u'.'));
        // Clears what an aborted earlier run may have left behind.
        QDir(m_root).removeRecursively();
        QDir().mkpath(m_root + QStringLiteral("/tmp"));
        // The fakes are installed before the container is created, so whatever it creates later
        // finds these folders and not the real ones.
        PlatformServices::setDirectories(std::make_shared<test::FakeDirectoryService>(
            m_root + QStringLiteral("/Documents"), m_root + QStringLiteral("/tmp")));
        picker = std::make_shared<test::FakeFilePicker>();
        PlatformServices::setFilePicker(picker);
        container = std::make_unique<AppContainer>();
    }

    void TearDown() override {
        // Comes first, because a test that stopped at a failed assertion may have left copies
        // blocked at the gate, and the wait for the lock below would then run out.
        gate->openAll();
        EXPECT_TRUE(test::waitUntil([] { return !DataLayerLock::instance().busy(); }));
        // The window is the parent of the router's view, so the pages go with it. Router and
        // container follow, since the pages use both.
        window.reset();
        router.reset();
        container->dispose();
        container.reset();
        // Puts the regular services back, because the fakes point into the folder that is removed
        // next.
        PlatformServices::registerDefaults();
        QDir(m_root).removeRecursively();
    }

    QString path(const QString& relative) const { return m_root + u'/' + relative; }

    // Before anything reads the migration service.
    void gateCopies() {
        // The service's function keeps its own shared reference, so the gate stays valid for a
        // copying thread whatever happens to the fixture.
        auto copies = gate;
        container->overrideWith(diaryMigrationServiceProvider,
                                std::make_shared<DiaryMigrationService>(
                                    [copies](const QString& from, const QString& to) {
                                        // Waiting comes before the failure check, so a test can
                                        // still set failAfter while a copy is held.
                                        copies->pass();
                                        // Copies from elsewhere are not counted, because the
                                        // conditions are evaluated left to right. With failAfter
                                        // at 1 the first matching copy compares 0 with 1 and
                                        // passes, the second compares 1 with 1 and throws.
                                        if (!copies->failFrom.isEmpty() &&
                                            from.startsWith(copies->failFrom) &&
                                            copies->fromFolder++ >= copies->failAfter)
                                            throw std::runtime_error("The disk is full.");
                                        copyMigrationFile(from, to);
                                    }));
    }

    void seed(const QStringList& entryTitles, const QString& mediaFile = {}) {
        auto repository = container->read(diaryRepositoryProvider);
        for (const QString& title : entryTitles) {
            QList<DiaryMedia> media;
            // Without a file the entries get no media. With one, they all refer to the same file,
            // under ids made from their titles.
            if (!mediaFile.isEmpty()) {
                DiaryMedia photo;
                photo.id = QStringLiteral("photo-") + title;
                photo.type = MediaType::image;
                photo.path = mediaFile;
                media << photo;
            }
            // Waits for each entry before creating the next, so they are created in the order of
            // the titles.
            test::await(repository->createEntry(title, QString(), DiaryMood::defaults().first(),
                                                std::nullopt, {}, media, std::nullopt));
        }
    }

    // A package with one active and one trashed entry; with a media file
    // listed when withMedia, present or not.
    QString writePackage(const QString& name, bool withMedia = false, bool mediaPresent = true) {
        const QString folder = path(name);
        QDir().mkpath(folder);
        QJsonArray media;
        if (withMedia) {
            media.append(QJsonObject{{"id", "m1"},
                                     {"type", "image"},
                                     {"relative_path", "media/active/images/one.jpg"},
                                     {"origin", "imported"}});
            // Without the file the manifest still lists it; this is the broken package on which an
            // import has to fail.
            if (mediaPresent) {
                QDir().mkpath(folder + QStringLiteral("/media/active/images"));
                QFile file(folder + QStringLiteral("/media/active/images/one.jpg"));
                EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("jpeg bytes");
            }
        }
        // A null trashed_at makes this an active entry, while the time in the next one puts that
        // in the trash.
        const QJsonObject active{{"id", "imported-1"},
                                 {"title", "Imported active"},
                                 {"content", "from far"},
                                 {"mood", "calm"},
                                 {"created_at", 1700000000000LL},
                                 {"trashed_at", QJsonValue()},
                                 {"tags", QJsonArray{"#moved"}},
                                 {"media", media}};
        // Has no content and no tags, and the package still imports: both keys may be missing from
        // an entry.
        const QJsonObject trashed{{"id", "imported-2"},
                                  {"title", "Imported trashed"},
                                  {"mood", "sad"},
                                  {"created_at", 1690000000000LL},
                                  {"trashed_at", 1710000000000LL},
                                  {"media", QJsonArray()}};
        const QJsonObject manifest{{"app", "velmora"},
                                   {"format_version", 1},
                                   {"tag_library", QJsonArray{"#moved"}},
                                   {"entries", QJsonArray{active, trashed}}};
        QFile file(folder + QStringLiteral("/manifest.json"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(manifest).toJson());
        return folder;
    }

    MigrationPage* openPage() {
        std::vector<RouteDefinition> routes{
            {QStringLiteral("/"),
             {},
             RouteTransition::section,
             [](const PageContext&) {
                 // An empty widget is enough for home, as the tests only look at the location and
                 // at the controllers.
                 auto* home = new QWidget;
                 home->setObjectName(QStringLiteral("home-stub"));
                 return home;
             }},
            {QStringLiteral("/migration"), {}, RouteTransition::detail, createMigrationPage}};
        router = std::make_unique<AppRouter>(container.get(), routes);
        // The layout makes the router's view a child of this window, so deleting the window
        // deletes the view. That is why the window has to go before the router.
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router->view());
        window->resize(1100, 800);
        window->show();
        router->go(QStringLiteral("/"));
        router->go(QStringLiteral("/migration"));
        // Null if the route did not lead to the migration page.
        return qobject_cast<MigrationPage*>(router->currentPage());
    }

    // Searches the window's children, so it gives null while no dialog is open and again once it
    // has been deleted.
    ConfirmationDialog* dialog() const { return window->findChild<ConfirmationDialog*>(); }

    void answerConfirmation(bool confirm) {
        // The dialog appears some time after the click, when the picker has answered, so it cannot
        // be expected at once.
        ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
        dialog()
            ->findChild<QPushButton*>(confirm ? QStringLiteral("confirmation-dialog-confirm")
                                              : QStringLiteral("confirmation-dialog-cancel"))
            ->click();
    }

    QList<DiaryEntry> loaded(const std::shared_ptr<DiaryController>& controller) {
        // Waits for the controller's current future, so a reload in progress is finished before
        // the entries are compared.
        return test::await(controller->future());
    }

    std::shared_ptr<test::FakeFilePicker> picker;
    // Exists from the fixture's construction on, so TearDown can open it even in tests that never
    // call gateCopies().
    std::shared_ptr<CopyGate> gate = std::make_shared<CopyGate>();
    std::unique_ptr<AppContainer> container;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<QWidget> window;

private:
    QString m_root;
};

TEST_F(MigrationPageTest, ShowsTheDataFolderAndTheTwoActions) {
    MigrationPage* page = openPage();
    ASSERT_NE(page, nullptr);
    // The folder is looked up asynchronously, and the label shows dots until the answer is there.
    EXPECT_EQ(page->dataPathLabel()->text(), QStringLiteral("..."));
    // Plain text keeps a folder name that contains markup characters from being rendered as rich
    // text.
    EXPECT_EQ(page->dataPathLabel()->textFormat(), Qt::PlainText);
    ASSERT_TRUE(test::waitUntil([&] {
        return page->dataPathLabel()->text() == path(QStringLiteral("Documents/velmora"));
    }));
    EXPECT_EQ(page->exportButton()->label(), QStringLiteral("Export migration package"));
    EXPECT_EQ(page->importButton()->label(), QStringLiteral("Import migration package"));
    // Import is marked as dangerous because it replaces the diary; the tests below show the old
    // entries gone after it.
    EXPECT_TRUE(page->importButton()->isDanger());
    EXPECT_TRUE(page->exportButton()->isEnabled());
    EXPECT_TRUE(page->importButton()->isEnabled());
}

TEST_F(MigrationPageTest, CancellingTheFolderPickerWarnsInBothDirections) {
    struct Case {
        bool exporting;
        const char* pickerTitle;
    };
    // No folder is queued in the picker, which stands for a user closing the folder dialog.
    MigrationPage* page = openPage();
    for (const Case& c :
         {Case{true, "Select export location"}, Case{false, "Select migration package"}}) {
        SCOPED_TRACE(c.pickerTitle);
        // Emptied for each direction, so the comparison below proves that one click opened the
        // picker once.
        picker->directoryTitles.clear();
        (c.exporting ? page->exportButton() : page->importButton())->click();
        ASSERT_TRUE(test::waitUntil([] { return message() == "No migration folder selected."; }));
        EXPECT_EQ(tone(), AppSnackBarTone::warning);
        EXPECT_EQ(picker->directoryTitles, QStringList{QString::fromUtf8(c.pickerTitle)});
        EXPECT_EQ(dialog(), nullptr);
        EXPECT_FALSE(page->isExporting() || page->isImporting());
        // The snack bar has to be gone before the next round, or its old message would satisfy
        // that round's wait at once.
        AppSnackBarOverlay::current()->deleteLater();
        ASSERT_TRUE(test::waitUntil([] { return AppSnackBarOverlay::current() == nullptr; }));
    }
}

TEST_F(MigrationPageTest, CancellingTheConfirmationLeavesTheDiaryAndTheButtons) {
    seed({QStringLiteral("Kept")});
    // The gate serves as a detector here: a count that stays at zero shows that no copy was begun.
    gateCopies();
    MigrationPage* page = openPage();
    picker->directoryAnswers.enqueue(writePackage(QStringLiteral("package")));
    page->importButton()->click();
    answerConfirmation(false);
    ASSERT_TRUE(test::waitUntil([&] { return dialog() == nullptr; }));
    // Gives an import started by mistake the chance to show itself before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(gate->entered, 0);
    EXPECT_FALSE(DataLayerLock::instance().busy());
    EXPECT_TRUE(page->exportButton()->isEnabled());
    EXPECT_TRUE(page->importButton()->isEnabled());
    // Cancelling at this point is silent, unlike cancelling the folder picker, which warns.
    EXPECT_EQ(message(), QString());
    EXPECT_EQ(titles(loaded(container->read(diaryControllerProvider))), QStringList{"Kept"});
}

TEST_F(MigrationPageTest, WhileExportingImportIsDisabledAndProgressShows) {
    const QString photo = path(QStringLiteral("photo.jpg"));
    {
        QFile file(photo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("jpeg");
    }
    // The entry needs a photo, since without a file to copy the export would not stop at the gate.
    seed({QStringLiteral("Outgoing")}, photo);
    gateCopies();
    MigrationPage* page = openPage();
    picker->directoryAnswers.enqueue(path(QStringLiteral("exports")));
    page->exportButton()->click();
    // From here on a copy is held, so the page stays in its exporting state for as long as the
    // checks take.
    ASSERT_TRUE(test::waitUntil([&] { return gate->entered >= 1; }));
    QCoreApplication::processEvents();

    EXPECT_TRUE(page->isExporting());
    EXPECT_EQ(page->exportButton()->label(), QStringLiteral("Exporting package..."));
    EXPECT_TRUE(page->exportButton()->isLoading());
    EXPECT_FALSE(page->importButton()->isEnabled());
    EXPECT_FALSE(page->importButton()->hasAction());
    EXPECT_FALSE(page->exportButton()->isPressable());
    // Clicks the disabled button on purpose: the picker must still have been opened once, by the
    // export.
    page->importButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(picker->directoryTitles.size(), 1);
    EXPECT_TRUE(page->exportProgress()->isVisible());
    EXPECT_EQ(page->exportProgress()->phaseText(), QStringLiteral("Copying media files"));
    // One photo is to be copied and it is still waiting, hence 0 of 1.
    EXPECT_EQ(page->exportProgress()->countText(), QStringLiteral("0 / 1"));
    // An export leaves the data layer alone.
    EXPECT_FALSE(DataLayerLock::instance().busy());

    // Frees the copy; the export then ends and the page returns to its idle state.
    gate->openAll();
    ASSERT_TRUE(test::waitUntil([] { return message().startsWith("Exported 1 entries to: "); }));
    EXPECT_EQ(tone(), AppSnackBarTone::success);
    // The export makes a folder of its own inside the chosen one, and the message names its full
    // path.
    EXPECT_TRUE(message().contains(path(QStringLiteral("exports/diary_migration_"))));
    EXPECT_FALSE(page->exportProgress()->isVisible());
    EXPECT_EQ(page->exportButton()->label(), QStringLiteral("Export migration package"));
    EXPECT_TRUE(page->exportButton()->isEnabled());
    EXPECT_TRUE(page->importButton()->isEnabled());
}

TEST_F(MigrationPageTest, ASuccessfulImportListsTheImportedEntriesAtHome) {
    seed({QStringLiteral("Old one")});
    MigrationPage* page = openPage();
    auto tagFilter = container->read(selectedTagFilterProvider);
    // A filter on a tag that the imported entries do not have. Left in place it would hide them at
    // home, so a successful import must clear it.
    tagFilter->setValue({QStringLiteral("#old")});
    picker->directoryAnswers.enqueue(writePackage(QStringLiteral("package"), true));
    page->importButton()->click();
    answerConfirmation(true);
    ASSERT_TRUE(test::waitUntil([] { return message() == "Imported 2 entries."; }, 15000));
    EXPECT_EQ(tone(), AppSnackBarTone::success);
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/"));
    // A depth of one means that the migration page was not left on the stack beneath home.
    EXPECT_EQ(router->depth(), 1);
    EXPECT_FALSE(DataLayerLock::instance().busy());
    // The old entry is gone: an import replaces the diary and does not merge into it. The
    // package's trashed entry goes to the trash list instead.
    EXPECT_EQ(titles(loaded(container->read(diaryControllerProvider))),
              QStringList{"Imported active"});
    EXPECT_EQ(titles(test::await(container->read(trashDiaryControllerProvider)->future())),
              QStringList{"Imported trashed"});
    EXPECT_TRUE(container->read(selectedTagFilterProvider)->value().isEmpty());
}

TEST_F(MigrationPageTest, AFailedImportStillShowsThePreviousEntries) {
    seed({QStringLiteral("Old one"), QStringLiteral("Old two")});
    MigrationPage* page = openPage();
    // Loads the list before the import, so the controller already holds entries that the failed
    // run could have disturbed.
    EXPECT_EQ(loaded(container->read(diaryControllerProvider)).size(), 2);
    // The last argument leaves out the photo that the manifest lists.
    picker->directoryAnswers.enqueue(writePackage(QStringLiteral("package"), true, false));
    page->importButton()->click();
    answerConfirmation(true);
    ASSERT_TRUE(test::waitUntil(
        [] {
            return message().startsWith("Failed to import migration package: Missing media file");
        },
        15000));
    EXPECT_EQ(tone(), AppSnackBarTone::error);
    // A failure keeps the user on the page with the button enabled, so another package can be
    // tried.
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/migration"));
    EXPECT_FALSE(page->isImporting());
    EXPECT_TRUE(page->importButton()->isEnabled());
    // Newest first: the entry created second heads the list.
    EXPECT_EQ(titles(loaded(container->read(diaryControllerProvider))),
              (QStringList{"Old two", "Old one"}));
}

class MigrationPageLockTest : public MigrationPageTest, public ::testing::WithParamInterface<bool> {
protected:
    // A second file in the package: the import's copies are the package's
    // files, and the test needs one to pass while the next one waits.
    void addSecondPhoto(const QString& package) {
        // The bytes may be the same, since the two files differ in path and id.
        QFile::copy(package + QStringLiteral("/media/active/images/one.jpg"),
                    package + QStringLiteral("/media/active/images/two.jpg"));
        QFile file(package + QStringLiteral("/manifest.json"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonObject manifest = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        // Qt's JSON values are copies, so a change to the inner list does not reach the manifest
        // by itself. It is written back level by level: media into the entry, the entry into the
        // list, the list into the manifest.
        QJsonArray entries = manifest["entries"].toArray();
        QJsonObject first = entries[0].toObject();
        QJsonArray media = first["media"].toArray();
        QJsonObject second = media[0].toObject();
        second["id"] = "m2";
        second["relative_path"] = "media/active/images/two.jpg";
        media.append(second);
        first["media"] = media;
        entries[0] = first;
        manifest["entries"] = entries;
        // The manifest from writePackage() has no such key; the count is adjusted only for one
        // that does, and not added otherwise.
        if (manifest.contains("media_count")) manifest["media_count"] = 2;
        // Truncating matters, as remains of the old text after the new would make the file invalid
        // JSON.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(manifest).toJson());
    }
};

// The lock covers the import and the reload of the holders, success or not:
// when it is freed the entry list already holds what the diary now stores.
TEST_P(MigrationPageLockTest, TheImportHoldsTheLockUntilTheHoldersHaveReloaded) {
    // True runs the import into a full disk at its second copy, false lets it succeed.
    const bool fails = GetParam();
    seed({QStringLiteral("Old one")});
    gateCopies();
    const QString package = writePackage(QStringLiteral("package"), true);
    addSecondPhoto(package);
    // At this point failAfter is still 0, which would fail the first copy. It is raised below,
    // before any permit is released.
    if (fails) gate->failFrom = package;
    MigrationPage* page = openPage();
    // Becomes null when the page is deleted, so it can be tested at the end without touching a
    // dead page.
    QPointer<MigrationPage> guard(page);
    std::optional<QStringList> listedAtRelease;
    // Ends the connection when the test function ends. It is declared after the captured
    // listedAtRelease and so destroyed before it, and the lambda cannot write to a variable that
    // is gone.
    QObject probe;
    QObject::connect(&DataLayerLock::instance(), &DataLayerLock::released, &probe, [&] {
        auto controller = container->read(diaryControllerProvider);
        // Records the list at the very moment of release. Looking later would not tell whether the
        // reload came before or after it; a list still loading leaves the value empty and fails
        // the check below.
        if (controller->state().hasValue()) listedAtRelease = titles(controller->state().value());
    });
    picker->directoryAnswers.enqueue(package);
    page->importButton()->click();
    answerConfirmation(true);
    ASSERT_TRUE(test::waitUntil([&] { return gate->entered >= 1; }));
    QCoreApplication::processEvents();

    EXPECT_TRUE(DataLayerLock::instance().busy());
    auto* overlay = window->findChild<InputBlockOverlay*>();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    // The overlay covers the whole window and not just the page, so nothing else in it can be
    // clicked during the import.
    EXPECT_EQ(overlay->geometry(), window->rect());
    EXPECT_EQ(page->importButton()->label(), QStringLiteral("Importing package..."));
    EXPECT_FALSE(page->exportButton()->isEnabled());
    // The first copy is a package file into the new data built beside the live one.
    EXPECT_EQ(page->importProgress()->phaseText(), QStringLiteral("Copying media files"));
    // One copy through: the count reaches the page.
    if (fails) gate->failAfter = 1;
    // One permit lets exactly one of the two copies go on, which holds the count at 1 until the
    // gate opens.
    gate->permits.release(1);
    ASSERT_TRUE(test::waitUntil(
        [&] { return page->importProgress()->countText().startsWith(QStringLiteral("1 / ")); }));

    gate->openAll();
    ASSERT_TRUE(test::waitUntil([] { return !DataLayerLock::instance().busy(); }, 15000));
    EXPECT_EQ(window->findChild<InputBlockOverlay*>(), nullptr);
    ASSERT_TRUE(listedAtRelease.has_value());
    EXPECT_EQ(*listedAtRelease, fails ? QStringList{"Old one"} : QStringList{"Imported active"});
    // The message may appear after the lock is freed, so it gets a wait of its own.
    ASSERT_TRUE(test::waitUntil([] { return !message().isEmpty(); }));
    EXPECT_EQ(tone(), fails ? AppSnackBarTone::error : AppSnackBarTone::success);
    if (fails) {
        EXPECT_EQ(message(), "Failed to import migration package: The disk is full.");
        // Checked for failure alone, because after a success the app leaves for home and the page
        // may be deleted.
        EXPECT_TRUE(guard);
    }
}

// Bool() supplies false and then true, so the successful import runs first.
INSTANTIATE_TEST_SUITE_P(SucceedingOrFailing, MigrationPageLockTest, ::testing::Bool());

TEST_F(MigrationPageTest, APageClosedDuringTheImportStillLeavesTheDiaryReloaded) {
    seed({QStringLiteral("Old one")});
    gateCopies();
    MigrationPage* page = openPage();
    QPointer<MigrationPage> guard(page);
    picker->directoryAnswers.enqueue(writePackage(QStringLiteral("package"), true));
    page->importButton()->click();
    answerConfirmation(true);
    ASSERT_TRUE(test::waitUntil([&] { return gate->entered >= 1; }));

    // Leaves while a copy is held, so the import is certainly unfinished when the page is deleted.
    router->go(QStringLiteral("/"));
    ASSERT_TRUE(test::waitUntil([&] { return guard.isNull(); }));
    // The lock outlives the page: the import belongs to something else and goes on without it.
    EXPECT_TRUE(DataLayerLock::instance().busy());

    gate->openAll();
    ASSERT_TRUE(test::waitUntil([] { return !DataLayerLock::instance().busy(); }, 15000));
    // The entry list was reloaded although the page that started the import no longer exists.
    EXPECT_EQ(titles(loaded(container->read(diaryControllerProvider))),
              QStringList{"Imported active"});
    // Lets a late message appear, if one was queued, before checking that there is none.
    QCoreApplication::processEvents();
    // Nobody is left to tell.
    EXPECT_EQ(message(), QString());
}

// Pictures of the page during an import, for looking at by eye: runs only
// when VELMORA_SHOT_DIR names a folder, and writes one PNG per language and
// theme there while the backup's first copy is held back.
TEST_F(MigrationPageTest, PicturesDuringAnImport) {
    const QString folder = qEnvironmentVariable("VELMORA_SHOT_DIR");
    // An unset and an empty variable both give an empty string, so either skips the test.
    if (folder.isEmpty()) GTEST_SKIP() << "set VELMORA_SHOT_DIR to write the pictures";
    QFont font = QApplication::font();
    // Fonts with Chinese characters and emoji, so that the pictures do not show empty boxes where
    // these are installed.
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Color Emoji")});
    QApplication::setFont(font);
    seed({QStringLiteral("Old one"), QStringLiteral("Old two")});
    // Called once for all pictures, before the first page can read the service; the rounds share
    // this gate.
    gateCopies();
    struct Shot {
        QLocale::Language language;
        DiaryThemePreset theme;
        const char* name;
    };
    for (const Shot& shot : {Shot{QLocale::English, DiaryThemePreset::daylight, "import-en"},
                             Shot{QLocale::Chinese, DiaryThemePreset::daylight, "import-zh"},
                             Shot{QLocale::English, DiaryThemePreset::night, "import-night-en"}}) {
        // Language and theme are set before the page is opened, so it is built with both.
        QLocale::setDefault(QLocale(shot.language));
        ThemeHub::instance().publish(buildDiaryTheme(shot.theme));
        MigrationPage* page = openPage();
        window->resize(1100, 720);
        // The count keeps growing over the rounds, so each one waits for an arrival beyond the
        // number it started with.
        const int before = gate->entered;
        picker->directoryAnswers.enqueue(writePackage(QStringLiteral("package"), true));
        page->importButton()->click();
        answerConfirmation(true);
        ASSERT_TRUE(test::waitUntil([&] { return gate->entered >= before + 1; }));
        // Lets one copy through, so the picture shows progress above zero while the import is
        // still running.
        gate->permits.release(1);
        ASSERT_TRUE(test::waitUntil([&] {
            return page->importProgress()->countText().startsWith(QStringLiteral("1 / "));
        }));
        // Runs the event loop a little longer, so that pending layout and painting are done before
        // the window is grabbed.
        QTest::qWait(300);
        ASSERT_TRUE(window->grab().save(folder + u'/' + QString::fromUtf8(shot.name) +
                                        QStringLiteral(".png")));
        gate->openAll();
        ASSERT_TRUE(test::waitUntil([] { return !DataLayerLock::instance().busy(); }, 15000));
        // Closes the gate for the next picture. Clearing the flag is not enough: openAll() left a
        // large stock of permits, and with those the next copies would not stop.
        gate->open = false;
        gate->permits.acquire(gate->permits.available());
        // The old window goes before the router here too. openPage() would otherwise replace the
        // router first, while its view still sits in the old window.
        window.reset();
        router.reset();
    }
    // The theme is shared by the process, so the night theme of the last picture must not remain
    // for later tests.
    ThemeHub::instance().publish(buildDiaryTheme(DiaryThemePreset::daylight));
}

}  // namespace
