/*
 * Runs the whole editor page in a real router, container and window, over SQLite storage that can
 * be made to fail or to wait. Tests open the page as a new draft or push it over the home page
 * with a stored entry, act through keys, clicks and field edits, and then check the draft, the
 * widgets, the controller's list or the stored rows. Questions to the user suspend a coroutine, so
 * a test starts the question, answers its dialog and waits for the result. Setup removes the
 * database folder, so no test sees another's entries.
 */
#include "ui/pages/editor_page.h"

#include "core/container/app_container.h"
#include "core/controllers/diary_controller.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/controllers/mood_library_controller.h"
#include "core/data/diary_data_providers.h"
#include "core/data/diary_database.h"
#include "core/data/sqlite_diary_repository.h"
#include "core/editor/editor_draft.h"
#include "kit/action_button.h"
#include "kit/app_snack_bar.h"
#include "kit/confirmation_dialog.h"
#include "kit/leave_guards.h"
#include "kit/pill.h"
#include "ui/pages/editor_header_card.h"
#include "ui/pages/editor_layout.h"
#include "ui/pages/editor_tag_card.h"
#include "ui/pages/editor_text_fields.h"
#include "ui/pages/home_page.h"
#include "ui/pages/mood_selector.h"
#include "ui/pages/route_pages.h"
#include "ui/widgets/data_layer_lock.h"
#include "ui/widgets/virtual_entry_list.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <qcoro/qcorosignal.h>

using namespace velmora;

namespace {

// Stores through SQLite, but can fail and can hold its writes until released.
class ScriptedRepository : public SqliteDiaryRepository {
public:
    using SqliteDiaryRepository::SqliteDiaryRepository;
    bool fail = false;
    // Not owned. It points at an action local to a test, so it must be cleared or left unused once
    // that action is gone.
    QAction* hold = nullptr;
    // Counts attempts, including those still held and those that fail.
    int writes = 0;

    QCoro::Task<DiaryEntry> createEntry(QString title, QString content, DiaryMood mood,
                                        std::optional<QString> location, QStringList tags,
                                        QList<DiaryMedia> media,
                                        std::optional<DiaryEntryAiAnalysis> analysis) override {
        // Counted before the wait, so a test can see a held write arrive.
        ++writes;
        if (hold) co_await qCoro(hold, &QAction::triggered);
        // Checked after the hold, so a write can be held first and fail once released.
        if (fail) throw std::runtime_error("disk full");
        // Qualified with the base class, since a plain call would come back to this override.
        auto task = SqliteDiaryRepository::createEntry(title, content, mood, location, tags, media,
                                                       analysis);
        co_return co_await std::move(task);
    }
    // Follows the same order as createEntry: count, wait, fail, then store.
    QCoro::Task<DiaryEntry> updateEntry(DiaryEntry existing, QString title, QString content,
                                        DiaryMood mood, std::optional<QString> location,
                                        QStringList tags, QList<DiaryMedia> media,
                                        std::optional<DiaryEntryAiAnalysis> analysis) override {
        ++writes;
        if (hold) co_await qCoro(hold, &QAction::triggered);
        if (fail) throw std::runtime_error("disk full");
        auto task = SqliteDiaryRepository::updateEntry(existing, title, content, mood, location,
                                                       tags, media, analysis);
        co_return co_await std::move(task);
    }
};

// Serves routes that only need to exist as targets. The route's key becomes the object name.
QWidget* plainPage(const PageContext& context) {
    auto* page = new QWidget;
    page->setObjectName(context.match.pageKey);
    return page;
}

class EditorPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Done before the database provider is read, so the database starts out empty.
        QDir(QFileInfo(DiaryDatabase::defaultPath()).absolutePath()).removeRecursively();
        repository = std::make_shared<ScriptedRepository>(container.read(diaryDatabaseProvider));
        // Must come before the controller is read, so that the controller is built on the scripted
        // repository.
        container.overrideWith(diaryRepositoryProvider,
                               std::static_pointer_cast<DiaryRepository>(repository));
        controller = container.read(diaryControllerProvider);
        // Waits for the first load, so that later changes to the list come from the test itself.
        test::await(controller->future());
        using T = RouteTransition;
        router = std::make_unique<AppRouter>(
            &container, std::vector<RouteDefinition>{
                            {QStringLiteral("/"), {}, T::section, createHomePage},
                            {QStringLiteral("/editor"), {}, T::section, createEditorPage},
                            {QStringLiteral("/trash"), {}, T::section, plainPage},
                            {QStringLiteral("/settings"), {}, T::section, plainPage},
                        });
        window.resize(1400, 900);
        auto* view = router->view();
        view->setParent(&window);
        view->resize(window.size());
        window.show();
        // Undo goes to the field with keyboard focus, which needs an active window.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override {
        while (auto* dialog = window.findChild<ConfirmationDialog*>()) delete dialog;
        // The pages go before the container they read from is disposed.
        router.reset();
        container.dispose();
    }

    // A new draft at "/editor", or the entry pushed over the home page.
    EditorPage* open(std::optional<DiaryEntry> entry = std::nullopt) {
        if (entry) {
            router->go(QStringLiteral("/"));
            // The push completes when the route is closed, so its task is kept in a member instead
            // of being awaited here.
            pushing = router->push(QStringLiteral("/editor"), std::any(*entry));
        } else {
            router->go(QStringLiteral("/editor"));
        }
        // Null if the current page is not the editor, in which case the next line would crash the
        // test.
        auto* page = qobject_cast<EditorPage*>(router->currentPage());
        page->resize(window.size());
        return page;
    }
    // Goes through the controller, so the entry is in its list as well as in the database, and the
    // repository's write count rises by one.
    DiaryEntry stored(const QString& title) {
        return test::await(controller->addEntry(title, QStringLiteral("Stored content"),
                                                *DiaryMood::byId(QStringLiteral("happy")),
                                                std::nullopt, {}, {}, std::nullopt));
    }
    // Takes visible dialogs alone, because one that was already answered may still be a child of
    // the window for a while.
    ConfirmationDialog* dialog() {
        for (auto* d : window.findChildren<ConfirmationDialog*>()) {
            if (d->isVisible()) return d;
        }
        return nullptr;
    }
    // Waits for the dialog itself, so callers can use it right after starting a question. True
    // presses the confirming button, false the cancelling one.
    void answer(bool leave) {
        ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
        QTest::mouseClick(
            dialog()->findChild<QPushButton*>(leave ? QStringLiteral("confirmation-dialog-confirm")
                                                    : QStringLiteral("confirmation-dialog-cancel")),
            Qt::LeftButton);
    }
    // Empty when no toast is up, so a missing toast shows as a text mismatch and not as a crash.
    static QString toast() {
        auto* current = AppSnackBarOverlay::current();
        return current ? current->panel()->message() : QString();
    }
    static void waitForSave(EditorPage* page) {
        ASSERT_TRUE(test::waitUntil([&] { return !page->draft()->isSaving(); }));
    }

    QWidget window;
    AppContainer container;
    std::shared_ptr<ScriptedRepository> repository;
    std::shared_ptr<DiaryController> controller;
    std::unique_ptr<AppRouter> router;
    std::optional<QCoro::Task<std::any>> pushing;
};

// Uses the chip's own hidden flag, so a hidden parent makes no difference. A chip that does not
// exist counts as not shown.
bool chipShown(EditorPage* page, const char* name) {
    auto* chip = page->findChild<QWidget*>(QString::fromLatin1(name));
    return chip && !chip->isHidden();
}

}  // namespace

TEST_F(EditorPageTest, OpeningAndLeavingAtOnceAsksNothing) {
    for (bool editing : {false, true}) {
        // Covers both ways in: a new draft, then an entry that is already stored. Loading an
        // entry's values into the fields must not count as a change.
        EditorPage* page =
            open(editing ? std::optional(stored(QStringLiteral("Walk"))) : std::nullopt);
        EXPECT_EQ(page->draft()->isEditing(), editing);
        EXPECT_FALSE(page->draft()->hasUnsavedChanges());
        EXPECT_FALSE(chipShown(page, "editor-unsaved-chip"));
        // Nobody answers a dialog here, so the question has to settle without one.
        EXPECT_TRUE(test::await(page->confirmLeave()));
        EXPECT_TRUE(test::await(page->handleNavigationRequest(QStringLiteral("/trash"))));
        EXPECT_EQ(dialog(), nullptr);
    }
}

TEST_F(EditorPageTest, SpacesInTheTitleAreNoChangeButALetterIs) {
    EditorPage* page = open();
    page->titleEdit()->setFocus();
    // Outer spaces do not count: three spaces equal the empty title, while three spaces and a
    // letter do not.
    QTest::keyClicks(page->titleEdit(), QStringLiteral("   "));
    EXPECT_FALSE(page->draft()->hasUnsavedChanges());
    EXPECT_FALSE(chipShown(page, "editor-unsaved-chip"));
    QTest::keyClicks(page->titleEdit(), QStringLiteral("a"));
    EXPECT_TRUE(page->draft()->hasUnsavedChanges());
    EXPECT_TRUE(chipShown(page, "editor-unsaved-chip"));
}

TEST_F(EditorPageTest, UndoStepsBackInTheFocusedFieldOnly) {
    EditorPage* page = open();
    page->titleEdit()->setFocus();
    QTest::keyClicks(page->titleEdit(), QStringLiteral("T"));
    auto* content = page->contentEdit();
    content->setFocus();
    QTest::keyClicks(content, QStringLiteral("ab"));
    // Moves the cursor from 2 to 1 without changing the text, which gives undo a step of its own.
    QTest::keyClick(content, Qt::Key_Left);
    auto undo = [&] { QTest::keyClick(content, Qt::Key_Z, Qt::ControlModifier); };
    struct Step {
        const char* text;
        int cursor;
    };
    // The first undo restores the cursor alone, the next two take back b and a, and the fourth
    // finds nothing left and changes nothing.
    for (const Step& step : std::vector<Step>{{"ab", 2}, {"a", 1}, {"", 0}, {"", 0}}) {
        undo();
        EXPECT_EQ(content->toPlainText(), QString::fromUtf8(step.text));
        EXPECT_EQ(content->textCursor().position(), step.cursor) << step.text;
    }
    // Undo in the content must not reach into the title's steps.
    EXPECT_EQ(page->titleEdit()->text(), QStringLiteral("T"));

    // With no field focused undo does nothing.
    page->setFocus();
    QTest::keyClick(page, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(page->titleEdit()->text(), QStringLiteral("T"));
}

TEST_F(EditorPageTest, UndoneValuesCannotBeReachedAfterTyping) {
    EditorPage* page = open();
    QLineEdit* title = page->titleEdit();
    title->setFocus();
    QTest::keyClicks(title, QStringLiteral("abc"));
    // Two undos lead from abc through ab to a.
    QTest::keyClick(title, Qt::Key_Z, Qt::MetaModifier);
    QTest::keyClick(title, Qt::Key_Z, Qt::MetaModifier);
    EXPECT_EQ(title->text(), QStringLiteral("a"));
    // Typing now starts a new line of steps from a to az, so ab and abc must not appear again.
    QTest::keyClicks(title, QStringLiteral("z"));
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        // Held down: the repeats undo too.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("z"),
                        i > 0);
        // Sent as a raw event because the repeat flag has to be set by hand, as it is for all but
        // the first of the four.
        QApplication::sendEvent(title, &press);
        seen << title->text();
    }
    EXPECT_EQ(seen, (QStringList{"a", "", "", ""}));
}

TEST_F(EditorPageTest, ShortcutsFireOnlyWithExactlyControlOrMeta) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool fires;
    };
    const std::vector<Case> cases = {
        {Qt::Key_S, Qt::ControlModifier, true},
        {Qt::Key_S, Qt::MetaModifier, true},
        {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, false},
        {Qt::Key_S, Qt::ControlModifier | Qt::AltModifier, false},
        {Qt::Key_S, Qt::ControlModifier | Qt::MetaModifier, false},
        {Qt::Key_Z, Qt::ControlModifier, true},
        {Qt::Key_Z, Qt::MetaModifier, true},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, false},
        {Qt::Key_Z, Qt::MetaModifier | Qt::AltModifier, false},
    };
    for (const Case& c : cases) {
        EditorPage* page = open();
        page->titleEdit()->setFocus();
        QTest::keyClicks(page->titleEdit(), QStringLiteral("x"));
        // The count grows from case to case, so a save is recognised by the difference.
        const int writes = repository->writes;
        QTest::keyClick(page->titleEdit(), c.key, c.modifiers);
        // Read straight after the key, so a save must reach the repository before keyClick
        // returns. Undo is recognised by the typed x being gone.
        const bool fired =
            c.key == Qt::Key_S ? repository->writes > writes : page->titleEdit()->text().isEmpty();
        EXPECT_EQ(fired, c.fires) << int(c.key) << " " << int(c.modifiers);
        // A running save would still count as pending work, so it has to end before the page is
        // left.
        waitForSave(page);
        // Leaves the editor so that the next open builds a new page with an empty history.
        router->go(QStringLiteral("/settings"));
    }
}

TEST_F(EditorPageTest, SavingTwiceAtOnceWritesOnce) {
    QAction release;
    // The first write now waits for the action, which keeps the draft saving while the second key
    // arrives.
    repository->hold = &release;
    EditorPage* page = open();
    page->titleEdit()->setFocus();
    QTest::keyClicks(page->titleEdit(), QStringLiteral("Rain"));
    QTest::keyClick(page->titleEdit(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(page->draft()->isSaving());
    EXPECT_FALSE(page->saveButton()->isPressable());
    EXPECT_FALSE(page->header()->exportButton()->isEnabled());
    // The other modifier is a valid save key too, so it is the running save that refuses it.
    QTest::keyClick(page->titleEdit(), Qt::Key_S, Qt::MetaModifier);
    EXPECT_EQ(repository->writes, 1);
    release.trigger();
    waitForSave(page);
    // One entry also shows that the second request was dropped and not merely put off until the
    // first was done.
    EXPECT_EQ(controller->state().value().size(), 1);
    EXPECT_TRUE(page->saveButton()->isPressable());
}

TEST_F(EditorPageTest, TheLeaveQuestionKeepsOrLetsGo) {
    struct Case {
        const char* name;
        int answer;  // 0 keep editing, 1 leave, 2 dialog goes away
        bool leaves;
    };
    for (const Case& c : std::vector<Case>{
             {"keep editing", 0, false}, {"leave", 1, true}, {"dismissed", 2, false}}) {
        EditorPage* page = open();
        page->titleEdit()->setText(QStringLiteral("Unsaved"));
        std::optional<bool> leaves;
        // A coroutine lambda keeps its captures in the lambda object, so ask needs a name and must
        // outlive the wait.
        auto ask = [&]() -> QCoro::Task<void> { leaves = co_await page->confirmLeave(); };
        auto asking = ask();
        ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; })) << c.name;
        EXPECT_EQ(
            dialog()->findChild<QPushButton*>(QStringLiteral("confirmation-dialog-cancel"))->text(),
            QStringLiteral("Keep editing"));
        // A dialog that disappears without an answer has to count as keeping the page, never as
        // leave.
        if (c.answer == 2) {
            delete dialog();
        } else {
            answer(c.answer == 1);
        }
        ASSERT_TRUE(test::waitUntil([&] { return leaves.has_value(); })) << c.name;
        EXPECT_EQ(*leaves, c.leaves) << c.name;
        // Holds for leaving too, because confirmLeave only answers the question and does not close
        // anything.
        EXPECT_EQ(page->titleEdit()->text(), QStringLiteral("Unsaved"));
        router->go(QStringLiteral("/settings"));
    }
}

TEST_F(EditorPageTest, TheShellAsksBeforeLeavingExceptForEditorTargetsThatKeepThePage) {
    struct Case {
        bool pushedEntry;  // else the bare new-entry location
        const char* target;
        bool asks;
    };
    // The bare editor location asks nothing when that page is already there, but asks when an
    // entry was pushed, since going there would drop it. The pushed entry's page stays for a
    // target with a query.
    const std::vector<Case> cases = {
        {false, "/editor", false},  {false, "/", true},      {false, "/trash", true},
        {false, "/settings", true}, {true, "/editor", true}, {true, "/editor?x=1", false},
        {true, "/", true},
    };
    for (const Case& c : cases) {
        EditorPage* page =
            open(c.pushedEntry ? std::optional(stored(QStringLiteral("Walk"))) : std::nullopt);
        page->titleEdit()->setText(QStringLiteral("Changed"));
        std::optional<bool> allowed;
        auto ask = [&]() -> QCoro::Task<void> {
            allowed = co_await page->handleNavigationRequest(QString::fromLatin1(c.target));
        };
        auto asking = ask();
        // Called only where a dialog is expected. In the other cases the request must settle by
        // itself.
        if (c.asks) answer(false);
        ASSERT_TRUE(test::waitUntil([&] { return allowed.has_value(); })) << c.target;
        // The answer given is to keep editing, so a question means not allowed and no question
        // means allowed.
        EXPECT_EQ(*allowed, !c.asks) << c.target << " pushed " << c.pushedEntry;
        router->go(QStringLiteral("/settings"));
    }
}

TEST_F(EditorPageTest, WindowCloseAndPageCloseAskWithUnsavedWork) {
    EditorPage* page = open(stored(QStringLiteral("Walk")));
    // Nothing has changed yet, so the guards agree without a dialog.
    EXPECT_TRUE(test::await(LeaveGuards::askAll()));
    page->contentEdit()->setPlainText(QStringLiteral("More"));
    // Agreeing to leave closes nothing here, so the same page can be asked a second time.
    for (bool leave : {false, true}) {
        std::optional<bool> allowed;
        auto ask = [&]() -> QCoro::Task<void> { allowed = co_await LeaveGuards::askAll(); };
        auto asking = ask();
        answer(leave);
        ASSERT_TRUE(test::waitUntil([&] { return allowed.has_value(); }));
        EXPECT_EQ(*allowed, leave);
    }
    // Closing the page itself asks the same, once.
    std::optional<bool> popped;
    auto close = [&]() -> QCoro::Task<void> { popped = co_await router->maybePop(); };
    auto closing = close();
    // One answer is given. A second dialog would leave popped empty and make the wait fail.
    answer(true);
    ASSERT_TRUE(test::waitUntil([&] { return popped.has_value(); }));
    EXPECT_TRUE(*popped);
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/"));
    // A page taken off the stack has nothing left to ask about.
    EXPECT_TRUE(test::await(LeaveGuards::askAll()));
}

TEST_F(EditorPageTest, AFailedSaveKeepsANewDraftNewAndTheFirstSaveSwitchesToEditing) {
    EditorPage* page = open();
    page->titleEdit()->setText(QStringLiteral("Rain"));
    // The write throws, so the save fails after it has begun and the draft must return to where it
    // was.
    repository->fail = true;
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    waitForSave(page);
    EXPECT_EQ(toast(), QStringLiteral("Save failed: disk full"));
    // A draft that never reached the database has to stay new, or the next save would try to
    // update an entry that does not exist.
    EXPECT_FALSE(page->draft()->isEditing());
    EXPECT_TRUE(page->header()->trashButton()->isHidden());
    EXPECT_EQ(page->saveButton()->label(), QStringLiteral("Save entry"));

    repository->fail = false;
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    waitForSave(page);
    EXPECT_EQ(toast(), QStringLiteral("Entry saved to local SQLite."));
    // One entry after two attempts: the failed one left nothing behind.
    ASSERT_EQ(controller->state().value().size(), 1);
    const DiaryEntry saved = controller->state().value().front();
    EXPECT_EQ(page->findChild<Pill*>(QStringLiteral("editor-mode-chip"))->text(),
              QStringLiteral("Edit entry"));
    EXPECT_FALSE(page->header()->trashButton()->isHidden());
    EXPECT_EQ(page->saveButton()->label(), QStringLiteral("Update entry"));
    // The label shows the creation time of the stored entry in minutes, so it is compared with the
    // value the controller holds.
    EXPECT_TRUE(
        page->findChild<QLabel*>(QStringLiteral("editor-created-at-label"))
            ->text()
            .endsWith(QLocale::c().toString(saved.createdAt, QStringLiteral("yyyy-MM-dd HH:mm"))));

    page->titleEdit()->setText(QStringLiteral("Rain again"));
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    waitForSave(page);
    EXPECT_EQ(toast(), QStringLiteral("Entry updated."));
    // Still one entry, so the save after the switch updated it instead of creating another.
    ASSERT_EQ(controller->state().value().size(), 1);
    EXPECT_EQ(controller->state().value().front().title, QStringLiteral("Rain again"));
}

TEST_F(EditorPageTest, TheLeaveQuestionWaitsForARunningSave) {
    struct Case {
        const char* name;
        bool typeAfterSaveBegan;
        bool saveFails;
        bool asks;
    };
    // Only a save that stores the current text makes the question needless. Later typing or a
    // failed write leaves something to lose, so the user is asked once the save has ended.
    for (const Case& c : std::vector<Case>{{"saved as it was", false, false, false},
                                           {"typed meanwhile", true, false, true},
                                           {"save failed", false, true, true}}) {
        QAction release;
        repository->hold = &release;
        repository->fail = c.saveFails;
        EditorPage* page = open();
        page->titleEdit()->setText(QStringLiteral("Rain"));
        page->handleSaveShortcut();
        ASSERT_TRUE(page->draft()->isSaving());
        // The held save carries Rain, so the field is ahead of the stored text when the save ends.
        if (c.typeAfterSaveBegan) page->titleEdit()->setText(QStringLiteral("Rain later"));
        std::optional<bool> leaves;
        auto ask = [&]() -> QCoro::Task<void> { leaves = co_await page->confirmLeave(); };
        auto asking = ask();
        // Gives a question that came too early the chance to appear before the checks below.
        QCoreApplication::processEvents();
        EXPECT_FALSE(leaves.has_value()) << c.name;
        EXPECT_EQ(dialog(), nullptr) << c.name;
        release.trigger();
        if (c.asks) answer(false);
        ASSERT_TRUE(test::waitUntil([&] { return leaves.has_value(); })) << c.name;
        EXPECT_EQ(*leaves, !c.asks) << c.name;
        // The action ends with this pass of the loop, so the pointer must not survive it.
        repository->hold = nullptr;
        repository->fail = false;
        router->go(QStringLiteral("/settings"));
    }
}

TEST_F(EditorPageTest, MovingToTheTrashKeepsTheStoredTitleAndCarriesEdits) {
    EditorPage* page = open(stored(QStringLiteral("Walk")));
    // An empty title must not replace the stored one: the dialog and the trashed entry both still
    // say Walk, while the changed content goes along.
    page->titleEdit()->clear();
    page->contentEdit()->setPlainText(QStringLiteral("Edited"));
    QTest::mouseClick(page->header()->trashButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    EXPECT_EQ(dialog()->findChild<QLabel*>(QStringLiteral("confirmation-dialog-message"))->text(),
              QStringLiteral("You can restore it later from trash: Walk"));
    answer(true);
    ASSERT_TRUE(test::waitUntil([&] { return router->currentLocation() == "/trash"; }));
    EXPECT_EQ(toast(), QStringLiteral("Entry moved to trash."));
    // Read from the repository, so this checks the stored row and not the controller's copy.
    const QList<DiaryEntry> trashed = test::await(repository->listTrashedEntries());
    ASSERT_EQ(trashed.size(), 1);
    EXPECT_EQ(trashed.front().title, QStringLiteral("Walk"));
    EXPECT_EQ(trashed.front().content, QStringLiteral("Edited"));
    EXPECT_TRUE(controller->state().value().isEmpty());
}

TEST_F(EditorPageTest, AComposedTextIsOneStepAndNoChangeWhileComposing) {
    // The title and the content are different kinds of widget, yet both must treat composed input
    // in the same way.
    for (int field : {EditorPage::titleField, EditorPage::contentField}) {
        EditorPage* page = open();
        FieldHistory* history = page->history(EditorPage::Field(field));
        QWidget* edit = history->field();
        edit->setFocus();
        // Each event replaces the composition before it, as an input method does while the user
        // types.
        for (const char* preedit : {"n", "ni", "nih", "niha", "nihao"}) {
            QInputMethodEvent composing(QString::fromLatin1(preedit), {});
            QApplication::sendEvent(edit, &composing);
        }
        EXPECT_TRUE(history->isComposing());
        // The marked range covers the five letters of nihao.
        EXPECT_EQ(history->value().composingEnd - history->value().composingStart, 5);
        // The starting value is the single entry so far. Composing adds none, and the commit below
        // adds one, which makes two.
        EXPECT_EQ(history->history().size(), 1) << field;
        EXPECT_FALSE(page->draft()->hasUnsavedChanges()) << field;
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("你好"));
        QApplication::sendEvent(edit, &commit);
        EXPECT_EQ(history->value().text, QStringLiteral("你好"));
        EXPECT_EQ(history->history().size(), 2) << field;
        EXPECT_TRUE(page->draft()->hasUnsavedChanges());

        // Undo in the middle of the next composition drops it and steps back.
        QInputMethodEvent again(QStringLiteral("shi"), {});
        QApplication::sendEvent(edit, &again);
        // One undo both drops the unfinished shi and steps back over the committed text, so the
        // field ends up empty.
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_FALSE(history->isComposing());
        EXPECT_EQ(history->value().text, QString()) << field;
        EXPECT_FALSE(page->draft()->hasUnsavedChanges());
        router->go(QStringLiteral("/settings"));
    }
}

TEST_F(EditorPageTest, TagsAreAddedOnceIgnoringCaseAndRemovedByTheirPill) {
    EditorPage* page = open();
    QLineEdit* input = page->tagInput();
    input->setFocus();
    EXPECT_TRUE(chipShown(page, "editor-no-tags"));
    // The first input becomes #work, the second matches it apart from case, and the third has
    // nothing left after trimming. The input field is cleared in all three cases.
    for (const char* typed : {" work ", "#Work", "   "}) {
        QTest::keyClicks(input, QString::fromLatin1(typed));
        QTest::keyClick(input, Qt::Key_Return);
        EXPECT_TRUE(input->text().isEmpty()) << typed;
    }
    EXPECT_EQ(page->draft()->tags(), QStringList{QStringLiteral("#work")});
    EXPECT_FALSE(chipShown(page, "editor-no-tags"));
    EXPECT_EQ(page->findChild<Pill*>(QStringLiteral("editor-tag-count-chip"))->text(),
              QStringLiteral("#1"));
    ASSERT_EQ(page->tagCard()->pills().size(), 1);
    // The pill is the tag's remove control, so one click has to bring back the chip for an empty
    // list.
    QTest::mouseClick(page->tagCard()->pills().front(), Qt::LeftButton);
    EXPECT_TRUE(page->draft()->tags().isEmpty());
    EXPECT_TRUE(chipShown(page, "editor-no-tags"));
}

TEST_F(EditorPageTest, TheMoodPillsSetTheDraftsMood) {
    auto library = container.read(moodLibraryControllerProvider);
    // The moods must be loaded before the page opens, because the selector is checked right
    // afterwards.
    test::await(library->future());
    EditorPage* page = open();
    ASSERT_NE(page->moodArea()->selector(), nullptr);
    auto* sad = page->moodArea()->selector()->findChild<Pill*>(QStringLiteral("editor-mood-sad"));
    ASSERT_NE(sad, nullptr);
    EXPECT_EQ(sad->leadingPixelSize(), 18);
    QTest::mouseClick(sad, Qt::LeftButton);
    EXPECT_EQ(page->draft()->moodId(), QStringLiteral("sad"));
    EXPECT_TRUE(sad->isSelected());
    EXPECT_TRUE(chipShown(page, "editor-unsaved-chip"));
    // A new draft starts with this mood, so choosing it again undoes the change and the draft no
    // longer counts as unsaved.
    QTest::mouseClick(
        page->moodArea()->selector()->findChild<Pill*>(QStringLiteral("editor-mood-calm")),
        Qt::LeftButton);
    EXPECT_FALSE(page->draft()->hasUnsavedChanges());
}

TEST(EditorLayout, MarginsGapsAndSidebarFollowTheWidth) {
    struct Case {
        int width, margin, usable;
        bool wide;
        int gap, sidebar;
    };
    // Margins come off both sides before the wide check: 1100 leaves 1092 and stays narrow, 1108
    // leaves 1100 and is wide. The sidebar values match a quarter of the usable width kept between
    // 280 and 320: 1100 gives 275, raised to 280, 1264 gives 316, and 1284 gives 321, cut to 320.
    for (const Case& c : std::vector<Case>{{1099, 0, 1099, false, 0, 0},
                                           {1100, 4, 1092, false, 0, 0},
                                           {1108, 4, 1100, true, 16, 280},
                                           {1280, 8, 1264, true, 16, 316},
                                           {1300, 8, 1284, true, 20, 320},
                                           {1500, 14, 1472, true, 24, 320}}) {
        const EditorLayoutMetrics m = editorLayoutMetrics(c.width);
        EXPECT_EQ(m.sideMargin, c.margin) << c.width;
        EXPECT_EQ(m.usableWidth, c.usable) << c.width;
        EXPECT_EQ(m.wide, c.wide) << c.width;
        EXPECT_EQ(m.gap, c.gap) << c.width;
        EXPECT_EQ(m.sidebarWidth, c.sidebar) << c.width;
    }
    // A width of zero must not turn into a negative usable width.
    EXPECT_EQ(editorLayoutMetrics(0).usableWidth, 0);
}

TEST_F(EditorPageTest, WideAndNarrowPlaceTheCardsAndTheHeaderActions) {
    EditorPage* page = open();
    // Measures in the page's coordinates, so cards in different parents can be compared.
    auto top = [&](const char* name) {
        auto* w = page->findChild<QWidget*>(QString::fromLatin1(name));
        return w->mapTo(page, QPoint(0, 0)).y();
    };
    auto* sidebar = page->findChild<QWidget*>(QStringLiteral("editor-sidebar"));
    page->resize(1400, 900);
    // Lets the pending layout work run before any position is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->cardLayout()->isWide());
    EXPECT_TRUE(sidebar->isVisible());
    EXPECT_TRUE(sidebar->isAncestorOf(page->tagCard()));
    EXPECT_LT(top("editor-header-card"), top("editor-writing-card"));
    page->resize(700, 900);
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->cardLayout()->isWide());
    EXPECT_FALSE(sidebar->isVisible());
    // The order changes with the width: here the attachments come no lower than the header, which
    // led the writing card in the wide layout.
    EXPECT_LE(top("editor-attachment-card"), top("editor-header-card"));
    EXPECT_LT(top("editor-place-mood-card"), top("editor-tag-card"));

    EditorHeaderCard* header = page->header();
    // 760 is the smallest width that still has room for the actions beside the header's text. The
    // header is resized directly, apart from the page's own layout.
    for (auto [width, beside] : {std::pair{760, true}, std::pair{759, false}}) {
        header->resize(width, header->height());
        EXPECT_EQ(header->actionsBeside(), beside) << width;
    }
}

TEST_F(EditorPageTest, ASaveShowsInTheHomeListUnderneathAtOnce) {
    const DiaryEntry entry = stored(QStringLiteral("Walk"));
    EditorPage* page = open(entry);
    // The home page is at the bottom of the stack because open pushes the editor over it.
    auto* home = qobject_cast<HomePage*>(router->pageAt(0));
    ASSERT_NE(home, nullptr);
    VirtualEntryList* list = home->homeList()->list();
    ASSERT_TRUE(test::waitUntil([&] { return list->entries().size() == 1; }));
    bool reloaded = false;
    // The flag stays set once a loading state was seen, so a short reload between two checks
    // cannot be missed. The connection ends with the page.
    QObject::connect(controller.get(), &DiaryController::stateChanged, page,
                     [&] { reloaded = reloaded || controller->state().isLoading(); });
    page->titleEdit()->setText(QStringLiteral("Walk in the rain"));
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    waitForSave(page);
    // The list under the editor took the stored entry in place, without a reload.
    EXPECT_FALSE(reloaded);
    ASSERT_EQ(list->entries().size(), 1);
    EXPECT_EQ(list->entries().front().title, QStringLiteral("Walk in the rain"));
    // The same id shows that the row was changed and not replaced by a new entry.
    EXPECT_EQ(list->entries().front().id, entry.id);
    // Back through the shell's Home destination: the page built there shows it too.
    router->go(QStringLiteral("/"));
    // Going to the location builds a new home page, which has to load the saved title by itself.
    auto* fresh = qobject_cast<HomePage*>(router->currentPage());
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return fresh->homeList()->list()->entries().size() == 1; }));
    EXPECT_EQ(fresh->homeList()->list()->entries().front().title,
              QStringLiteral("Walk in the rain"));
}

TEST_F(EditorPageTest, SavingAndTrashingWaitWhileTheDataLayerIsHeld) {
    EditorPage* page = open();
    page->titleEdit()->setFocus();
    QTest::keyClicks(page->titleEdit(), QStringLiteral("Rain"));
    // While this is held, the save begins as far as the page is concerned but must not reach the
    // repository.
    auto hold = DataLayerLock::instance().hold();
    QTest::keyClick(page->titleEdit(), Qt::Key_S, Qt::ControlModifier);
    // Counts as saving meanwhile: a second save is refused, not queued.
    EXPECT_TRUE(page->draft()->isSaving());
    EXPECT_FALSE(page->saveButton()->isPressable());
    QTest::keyClick(page->titleEdit(), Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();
    // Even after pending events have run, neither key press has led to a write.
    EXPECT_EQ(repository->writes, 0);
    hold.release();
    waitForSave(page);
    // Exactly one write follows the release, so the second key press was not kept for later.
    EXPECT_EQ(repository->writes, 1);
    EXPECT_EQ(controller->state().value().size(), 1);

    // The entry is stored by now, so the trash button can be used on it.
    hold = DataLayerLock::instance().hold();
    QTest::mouseClick(page->header()->trashButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    answer(true);
    ASSERT_TRUE(test::waitUntil([&] { return page->draft()->isDeleting(); }));
    QCoreApplication::processEvents();
    // Asks the repository directly, which answers although the data layer is held, and finds the
    // entry not yet moved.
    EXPECT_TRUE(test::await(repository->listTrashedEntries()).isEmpty());
    hold.release();
    // The page leaves for the trash once the hold ends, so arriving there shows that the move was
    // made.
    ASSERT_TRUE(test::waitUntil([&] { return router->currentLocation() == "/trash"; }));
    EXPECT_EQ(test::await(repository->listTrashedEntries()).size(), 1);
}
