/*
 * Runs the diary editor around one draft: the fields write into the draft, and its changed signal
 * calls refresh(), which brings header, tags, mood and save button in line. Saving, trashing and
 * exporting are launched as guarded coroutines that first check whether the draft is blocking
 * writes. Shell navigation, router pops and window closing meet in confirmLeave(), which lets a
 * running save finish and then asks about unsaved changes, with one dialog shared by all who ask.
 * The page can be destroyed during a wait, so coroutines check a guarded pointer before using
 * members again.
 */
#include "ui/pages/editor_page.h"

#include "core/container/app_container.h"
#include "core/container/async_value.h"
#include "core/container/guarded_task.h"
#include "core/controllers/diary_controller.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/controllers/mood_library_controller.h"
#include "core/editor/editor_draft.h"
#include "core/editor/editor_moods.h"
#include "kit/action_button.h"
#include "kit/app_snack_bar.h"
#include "kit/confirmation_dialog.h"
#include "kit/leave_guards.h"
#include "kit/theme_hub.h"
#include "ui/pages/editor_ai_section.h"
#include "ui/pages/editor_attachment_card.h"
#include "ui/pages/editor_export.h"
#include "ui/pages/editor_header_card.h"
#include "ui/pages/editor_layout.h"
#include "ui/pages/editor_locate_button.h"
#include "ui/pages/editor_tag_card.h"
#include "ui/pages/editor_text_fields.h"
#include "ui/pages/mood_selector.h"
#include "ui/pages/route_pages.h"
#include "ui/widgets/data_layer_lock.h"
#include "ui/widgets/diary_shell.h"
#include "ui/widgets/widget_strings.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace velmora {

namespace {

enum class EditorShortcut { none, save, undo };

// Control or Meta (Command) alone with S or Z; any other modifier held as
// well means the binding does not fire.
EditorShortcut shortcutOf(const QKeyEvent* event) {
    // The keypad flag is dropped because it says where a key sits, not what is held with it. The
    // comparison is exact, so Control+Shift+Z gives none.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::ControlModifier && modifiers != Qt::MetaModifier) {
        return EditorShortcut::none;
    }
    switch (event->key()) {
        case Qt::Key_S:
            return EditorShortcut::save;
        case Qt::Key_Z:
            return EditorShortcut::undo;
        default:
            return EditorShortcut::none;
    }
}

// Wakes once the draft's running save has finished, or the draft is gone.
// Always on a later turn of the event loop, never inside the draft's own
// destruction.
class SaveWaiter : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void done();
};

// Returns at once when no save is running. The waiter belongs to the coroutine frame, and its
// connections end with it.
QCoro::Task<void> untilSaveFinished(QPointer<EditorDraft> draft) {
    if (!draft || !draft->isSaving()) co_return;
    auto waiter = std::make_unique<SaveWaiter>();
    QObject::connect(draft, &EditorDraft::saveFinished, waiter.get(), &SaveWaiter::done,
                     Qt::QueuedConnection);
    QObject::connect(draft, &QObject::destroyed, waiter.get(), &SaveWaiter::done,
                     Qt::QueuedConnection);
    // Nothing since the isSaving() check has gone back to the event loop, so a queued done()
    // cannot have been delivered before this starts listening.
    co_await qCoro(waiter.get(), &SaveWaiter::done);
}

QLineEdit* lineEdit(const QString& name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setClearButtonEnabled(false);
    return edit;
}

}  // namespace

// The one leave dialog open at a time; whoever asks meanwhile gets its answer.
struct EditorPage::LeaveQuestion : QObject {
    Q_OBJECT
public:
    // Both values are written before finished() is emitted, so a waiter that wakes up reads the
    // final answer.
    bool answered = false;
    bool leave = false;
Q_SIGNALS:
    void finished();
};

EditorPage::EditorPage(const PageContext& context, std::optional<DiaryEntry> entry, QWidget* parent)
    : QWidget(parent), m_context(context), m_router(context.router) {
    setObjectName(QStringLiteral("editor-page"));
    // Shortcuts work before any field is focused.
    setFocusPolicy(Qt::StrongFocus);
    // The draft comes first because the fields, cards and connections below all use it; as a child
    // it is destroyed with the page.
    m_draft = new EditorDraft(std::move(entry), QDateTime::currentDateTime(), this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_shell = new DiaryShell(context, this);
    m_shell->setShowTitleBar(false);
    layout->addWidget(m_shell);

    // The fields must exist before the cards: the tag card is given m_tagInput, and the two build
    // functions put the others into their columns.
    buildFields();
    const EditorHeaderCard::Actions actions{[this] { launchExport(); },
                                            [this] { launchGuarded(this, confirmDelete()); }};
    m_header = new EditorHeaderCard(
        m_draft, [this] { return moods(); }, actions);
    m_attachments = new EditorAttachmentCard(m_draft, context);
    m_attachments->setObjectName(QStringLiteral("editor-attachment-card"));
    m_ai = new EditorAiSection(m_draft, context);
    m_ai->setObjectName(QStringLiteral("editor-ai-section"));
    m_tagCard = new EditorTagCard(m_draft, m_tagInput);
    // The order has to match EditorLayout::Cards. All its members are plain QWidget pointers, so
    // two swapped cards would still compile and just appear in the wrong place.
    m_layout = new EditorLayout(
        {m_header, m_attachments, buildWritingCard(), buildPlaceAndMoodCard(), m_ai, m_tagCard});
    m_shell->setBody(m_layout);

    m_saveButton = new ActionButton;
    m_saveButton->setObjectName(QStringLiteral("editor-save-button"));
    m_saveButton->setGlyph(AppGlyph::check);
    m_saveButton->setMinHeight(54);
    m_saveButton->setDimWhileLoading(true);
    m_shell->setPrimaryAction(m_saveButton);
    // There are three ways out, each with its own guard: navigation in the shell, a pop by the
    // router, and closing the window.
    m_shell->setNavigationGuard(
        [this](QString target) { return handleNavigationRequest(std::move(target)); });
    if (m_router) m_router->setPopGuard(this, [this] { return confirmClose(); });
    LeaveGuards::add(this, [this] { return confirmWindowClose(); });

    connect(m_draft, &EditorDraft::changed, this, [this] { refresh(); });
    if (AppContainer* container = m_context.container) {
        // The draft's mood is resolved against the library, so a change there can alter the chip
        // and the selection without any edit to the draft.
        container->observe(moodLibraryControllerProvider, this, [this] { refresh(); });
    }
    connect(&ThemeHub::instance(), &ThemeHub::themeChanged, this, [this] { refresh(); });
    // Key events go to the focused child, not to the page, so the filter sits on the application
    // and eventFilter() narrows it down to this page.
    qApp->installEventFilter(this);
    // Comes last, since it sets texts on the widgets built above and ends with the first
    // refresh().
    retranslate();
}

// Both guards hold callbacks that capture this page, so they have to be withdrawn before it goes.
EditorPage::~EditorPage() {
    LeaveGuards::remove(this);
    if (m_router) m_router->setPopGuard(this, {});
}

// The texts are set before the signals are connected, so filling the fields from the draft does
// not count as an edit. The histories are also attached to fields that already hold their text.
void EditorPage::buildFields() {
    m_title = lineEdit(QStringLiteral("editor-title-field"));
    m_title->setText(m_draft->title());
    m_content = new EditorContentEdit;
    m_content->setPlainText(m_draft->content());
    m_location = lineEdit(QStringLiteral("editor-location-field"));
    m_location->setText(m_draft->location());
    m_tagInput = lineEdit(QStringLiteral("editor-tag-input"));
    m_histories = {new FieldHistory(m_title, this), new FieldHistory(m_content, this),
                   new FieldHistory(m_location, this), new FieldHistory(m_tagInput, this)};
    connect(m_title, &QLineEdit::textChanged, m_draft, &EditorDraft::setTitle);
    // This signal carries no text, unlike the one of QLineEdit, so the content is read from the
    // widget.
    connect(m_content, &QPlainTextEdit::textChanged, this,
            [this] { m_draft->setContent(m_content->toPlainText()); });
    connect(m_location, &QLineEdit::textChanged, m_draft, &EditorDraft::setLocation);
}

QWidget* EditorPage::buildWritingCard() {
    auto* card = new EditorCardFrame;
    card->setObjectName(QStringLiteral("editor-writing-card"));
    m_writingTitle = card->addHeading();
    card->column()->addWidget(m_title);
    card->column()->addWidget(m_content);
    return card;
}

QWidget* EditorPage::buildPlaceAndMoodCard() {
    auto* card = new EditorCardFrame;
    card->setObjectName(QStringLiteral("editor-place-mood-card"));
    m_placeTitle = card->addHeading();
    auto* placeRow = new QHBoxLayout;
    placeRow->setSpacing(8);
    placeRow->addWidget(m_location, 1);
    m_locate = new EditorLocateButton(m_draft, m_context, [this](const QString& place) {
        // Through the field, so the found place is one more undo step.
        m_location->setText(place);
        m_location->setCursorPosition(int(place.size()));
    });
    m_locate->setObjectName(QStringLiteral("editor-locate-button"));
    placeRow->addWidget(m_locate, 0, Qt::AlignVCenter);
    card->column()->addLayout(placeRow);
    m_moodLabel = new QLabel(card);
    m_moodLabel->setTextFormat(Qt::PlainText);
    card->column()->addWidget(m_moodLabel);
    // A choice only writes the id into the draft; the visible selection is set by refresh() from
    // the mood the draft resolves to.
    m_moodArea = new EditorMoodArea(
        m_context.container, [this](const QString& id) { m_draft->setMoodId(id); }, card);
    card->column()->addWidget(m_moodArea);
    return card;
}

// Read anew at each call, so callers see the library as it is now. Without a container the
// built-in defaults stand in.
QList<DiaryMood> EditorPage::moods() const {
    return m_context.container ? moodsForResolving(*m_context.container) : DiaryMood::defaults();
}

// Sets what depends on the language and is not covered by refresh(), then calls refresh() for the
// rest. The heading fonts are applied again because addHeading() sets them only once.
void EditorPage::retranslate() {
    const AppStrings s = stringsOf(this);
    const DiaryTheme& theme = ThemeHub::current();
    m_writingTitle->setText(s.titleLabel());
    m_placeTitle->setText(s.locationLabel());
    for (QLabel* heading : {m_writingTitle, m_placeTitle}) {
        heading->setFont(theme.text.titleMedium.withWeight(800).font());
    }
    m_moodLabel->setText(s.mood());
    m_moodLabel->setFont(theme.text.labelLarge.withWeight(700).font());
    m_title->setPlaceholderText(s.titleHint());
    m_content->setPlaceholderText(s.contentHint());
    m_location->setPlaceholderText(s.locationHint());
    m_moodArea->refresh();
    m_tagCard->refresh();
    refresh();
}

void EditorPage::refresh() {
    const AppStrings s = stringsOf(this);
    const bool editing = m_draft->isEditing();
    m_shell->setTitle(editing ? s.editEntry() : s.newEntry());
    m_header->refresh();
    m_tagCard->refresh();
    // Shows the resolved mood, not the stored id, so the selection follows what the library makes
    // of that id.
    m_moodArea->showSelection(m_draft->resolveMood(moods()).id);

    // A running save decides the label first; only then does it matter whether the entry is new or
    // existing.
    m_saveButton->setLabel(m_draft->isSaving() ? s.saving()
                           : editing           ? s.updateEntry()
                                               : s.saveEntry());
    m_saveButton->setLoading(m_draft->isSaving());
    // An empty handler replaces the action while writes are blocked, and the next refresh() after
    // the block puts it back.
    if (m_draft->isBlockingWrites()) {
        m_saveButton->setOnPressed({});
    } else {
        m_saveButton->setOnPressed([this] { launchGuarded(this, save()); });
    }
}

void EditorPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

void EditorPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show moves the focus to the page; later ones leave it where it is.
    if (!m_focusedOnce) {
        m_focusedOnce = true;
        setFocus(Qt::OtherFocusReason);
    }
}

// ---------------------------------------------------------------- shortcuts

bool EditorPage::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
    // An application filter also sees events sent to objects that are not widgets, and the cast
    // drops those.
    auto* target = qobject_cast<QWidget*>(watched);
    // isAncestorOf() is true only within the same window, so keys typed in a separate dialog
    // window are left alone even if this page is its parent.
    if (!target || (target != this && !isAncestorOf(target)) || !isVisible()) return false;
    const EditorShortcut shortcut = shortcutOf(static_cast<QKeyEvent*>(event));
    if (shortcut == EditorShortcut::none) return false;
    // Claiming the override keeps the fields' own undo from taking the keys;
    // the key press that follows is handled here.
    event->accept();
    // One stroke can arrive as an override and then as a key press. Acting on the press alone runs
    // the command once.
    if (type == QEvent::KeyPress) {
        if (shortcut == EditorShortcut::save) {
            handleSaveShortcut();
        } else {
            handleUndoShortcut();
        }
    }
    return true;
}

void EditorPage::handleSaveShortcut() {
    if (m_draft->isBlockingWrites()) return;
    launchGuarded(this, save());
}

// Undo works on the focused field alone, with a history for each. If none of the four has the
// focus nothing is undone, though the key is still consumed by the filter.
void EditorPage::handleUndoShortcut() {
    for (FieldHistory* history : m_histories) {
        if (history->field()->hasFocus()) {
            history->undo();
            return;
        }
    }
}

// ---------------------------------------------------------------- save and trash

QCoro::Task<void> EditorPage::save() {
    // Checked here as well as by the callers, because the state may have changed since the button
    // got its handler.
    if (m_draft->isBlockingWrites()) co_return;
    QPointer<EditorPage> self(this);
    // Noted before the write, so the message tells whether this save started from a new or an
    // existing entry, whatever the draft says afterwards.
    const bool update = m_draft->isEditing();
    std::exception_ptr failure;
    try {
        auto target = writeTargetOnceFree();
        auto write = m_draft->save(std::move(target));
        co_await std::move(write);
    } catch (...) {
        // The error is kept and reported below, once it is known that there is still a page to
        // show it on.
        failure = std::current_exception();
    }
    if (!self) co_return;
    const AppStrings s = stringsOf(this);
    if (failure) {
        showAppSnackBar(this, s.entrySaveFailed(errorText(failure)), AppSnackBarTone::error);
    } else {
        showAppSnackBar(this, update ? s.entryUpdated() : s.entrySaved(), AppSnackBarTone::success);
    }
}

// Asks first and leaves the work to deleteEntry(). The isEditing() check also comes before entry()
// is dereferenced for the title in the question.
QCoro::Task<void> EditorPage::confirmDelete() {
    if (!m_draft->isEditing() || m_draft->isBlockingWrites()) co_return;
    QPointer<EditorPage> self(this);
    const AppStrings s = stringsOf(this);
    auto ask = showConfirmationDialog(this, s.deleteEntryConfirmTitle(),
                                      s.deleteEntryConfirmMessage(m_draft->entry()->title),
                                      s.confirmDelete(), s.cancelAction());
    const bool confirmed = co_await std::move(ask);
    // The page may have been closed under the dialog, in which case a yes no longer counts.
    if (!self || !confirmed) co_return;
    auto move = deleteEntry();
    co_await std::move(move);
}

QCoro::Task<void> EditorPage::deleteEntry() {
    // Something may have started while the question was open.
    if (!m_draft->isEditing() || m_draft->isBlockingWrites()) co_return;
    QPointer<EditorPage> self(this);
    std::exception_ptr failure;
    try {
        // Uses the same path to the data as save(), so trashing also waits for the data layer to
        // be free.
        auto target = writeTargetOnceFree();
        auto move = m_draft->moveToTrash(std::move(target));
        co_await std::move(move);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    const AppStrings s = stringsOf(this);
    if (failure) {
        showAppSnackBar(this, s.deleteEntryFailed(errorText(failure)), AppSnackBarTone::error);
        // After a failure the page stays open with the draft, and the navigation below is skipped.
        co_return;
    }
    showAppSnackBar(this, s.entryDeleted(), AppSnackBarTone::success);
    // The entry is gone from here: no question on the way out.
    if (m_router) m_router->go(QStringLiteral("/trash"));
}

// Waits for the data layer lock, then gathers the controller and the moods a write needs. A page
// or container that is gone by then becomes an exception, which reaches whoever awaits the task.
QCoro::Task<EditorDraft::WriteTarget> EditorPage::writeTargetOnceFree() {
    QPointer<EditorPage> self(this);
    auto waiting = DataLayerLock::instance().waitUntilFree();
    co_await std::move(waiting);
    if (!self) throw std::runtime_error("The editor was closed.");
    // Read only now: what the container held before the wait may have been
    // disposed with the data layer it belonged to.
    if (!m_context.container) throw std::runtime_error("The diary is not open.");
    co_return EditorDraft::WriteTarget{m_context.container->read(diaryControllerProvider), moods()};
}

void EditorPage::launchExport() {
    // A press during another blocking action is ignored, not queued.
    if (m_draft->isBlockingWrites()) return;
    QPointer<EditorDraft> draft = m_draft;
    launchGuarded(this, exportEditorDraft(m_draft, m_context.container, this),
                  [this, draft](std::exception_ptr error) {
                      // Whatever escaped the export leaves no button stuck.
                      if (draft) draft->setExporting(false);
                      showAppSnackBar(this, stringsOf(this).entryExportFailed(errorText(error)),
                                      AppSnackBarTone::error);
                  });
}

// ---------------------------------------------------------------- leaving

QCoro::Task<bool> EditorPage::confirmLeave() {
    // True means the page may be left. The draft gets its own guarded pointer because the loop
    // below goes on using it after each wait.
    QPointer<EditorPage> self(this);
    QPointer<EditorDraft> draft = m_draft;
    // What a running save stores decides; edits typed meanwhile stay unsaved.
    while (draft && draft->isSaving()) {
        // A loop and not a single wait: another save may have begun by the time this coroutine
        // resumes.
        auto wait = untilSaveFinished(draft);
        co_await std::move(wait);
    }
    // With the page or draft gone there is nothing left to ask about.
    if (!self || !draft) co_return true;
    if (draft->isDeleting() || !draft->needsLeaveQuestion()) co_return true;
    auto ask = askLeaveQuestion();
    co_return co_await std::move(ask);
}

QCoro::Task<bool> EditorPage::askLeaveQuestion() {
    // The local copy keeps the question alive while waiting, even after the page has reset its own
    // pointer. If the window is closed while a pop is already asking, both get the same answer
    // from one dialog.
    if (std::shared_ptr<LeaveQuestion> open = m_openQuestion) {
        // An answered question has no further finished() to wait for, so its stored answer is used
        // directly.
        if (!open->answered) co_await qCoro(open.get(), &LeaveQuestion::finished);
        co_return open->leave;
    }
    auto question = std::make_shared<LeaveQuestion>();
    // Stored before the dialog opens, so anyone asking from then on joins this question and does
    // not open a second one.
    m_openQuestion = question;
    QPointer<EditorPage> self(this);
    const AppStrings s = stringsOf(this);
    auto dialog = showConfirmationDialog(this, s.unsavedChangesTitle(), s.unsavedChangesMessage(),
                                         s.leaveWithoutSaving(), s.stayOnPage());
    const bool leave = co_await std::move(dialog);
    // The order matters: store the answer, clear the page's pointer, then wake the waiters.
    // Whoever asks after that gets a new dialog, while the waiters read a finished result.
    question->answered = true;
    question->leave = leave;
    if (self && m_openQuestion == question) m_openQuestion.reset();
    Q_EMIT question->finished();
    co_return leave;
}

// True only if this page is the sole one on the stack and the target is exactly the current
// location. With a second page on the stack the depth is 2 and the question is asked.
bool EditorPage::keepsThisPage(const QString& target) const {
    // The router keeps the pages of the location it already shows, so going
    // there from a page that is that location alone loses nothing.
    return m_router && m_router->depth() == 1 && m_router->currentPage() == this &&
           m_router->currentLocation() == target;
}

QCoro::Task<bool> EditorPage::handleNavigationRequest(QString target) {
    // Targets that go on after /editor pass without a question. Plain /editor passes only if it
    // keeps this page; otherwise it goes through confirmLeave() like other destinations.
    if (target.startsWith(QLatin1String("/editor"))) {
        const bool writeDestination = target == QLatin1String("/editor");
        if (!writeDestination || keepsThisPage(target)) co_return true;
    }
    auto ask = confirmLeave();
    co_return co_await std::move(ask);
}

QCoro::Task<bool> EditorPage::confirmClose() {
    if (m_draft->leaveConfirmed()) co_return true;
    QPointer<EditorPage> self(this);
    auto ask = confirmLeave();
    const bool leave = co_await std::move(ask);
    // The yes is remembered on the draft, so a further pop attempt passes at the check above
    // without asking again.
    if (leave && self) m_draft->setLeaveConfirmed();
    co_return leave;
}

QCoro::Task<bool> EditorPage::confirmWindowClose() {
    // A page already taken off the stack has been left.
    if (m_router && !m_router->hosts(this)) co_return true;
    // Unlike confirmClose(), the answer is not remembered on the draft, so a window that stays
    // open can ask again at the next attempt.
    auto ask = confirmLeave();
    co_return co_await std::move(ask);
}

QWidget* createEditorPage(const PageContext& context) {
    std::optional<DiaryEntry> entry;
    // The pointer form of any_cast gives null for an empty or differently typed extra instead of
    // throwing. The page then opens without an entry, as for a new one.
    if (const auto* handed = std::any_cast<DiaryEntry>(&context.match.extra)) entry = *handed;
    return new EditorPage(context, std::move(entry));
}

}  // namespace velmora

#include "editor_page.moc"
