/*
 * Runs the trash screen: it observes the trash controller and turns its state into a spinner, a
 * message or the list of cards. The page owns the selection and the two busy flags; the cards and
 * the toolbar call back into it, and refreshSelectionState pushes the result out to them after
 * each change. Restoring and deleting shut each other out through isBusy. Both wait for the data
 * layer lock, read the controller only after that wait, and check that the page still exists after
 * each suspension before touching a member.
 */
#include "ui/pages/trash_page.h"

#include "core/container/app_container.h"
#include "core/container/guarded_task.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/controllers/trash_diary_controller.h"
#include "core/localization/app_strings.h"
#include "core/settings/diary_list_visual_media_visibility_controller.h"
#include "core/settings/settings_providers.h"
#include "kit/action_button.h"
#include "kit/app_snack_bar.h"
#include "kit/confirmation_dialog.h"
#include "kit/theme_hub.h"
#include "ui/pages/route_pages.h"
#include "ui/pages/trash_entry_card.h"
#include "ui/pages/trash_toolbar.h"
#include "ui/widgets/data_layer_lock.h"
#include "ui/widgets/diary_shell.h"
#include "ui/widgets/virtual_entry_list.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

namespace velmora {

namespace {

// The spinning indicator shown while the trash loads.
class TrashLoadingIndicator : public QWidget {
public:
    explicit TrashLoadingIndicator(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("trash-loading"));
        setFixedSize(36, 36);
        m_timer = new QTimer(this);
        m_timer->setInterval(80);
        connect(m_timer, &QTimer::timeout, this, [this] {
            // Twelve steps at 80 ms make one turn in 960 ms; after step 11 the count goes back to
            // 0.
            m_step = (m_step + 1) % 12;
            update();
        });
    }

protected:
    // The timer runs only while the indicator is visible, so refresh controls the animation simply
    // by showing or hiding the widget.
    void showEvent(QShowEvent*) override { m_timer->start(); }
    void hideEvent(QHideEvent*) override { m_timer->stop(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintActivityIndicator(p, rect(), ThemeHub::current().scheme.primary, m_step);
    }

private:
    QTimer* m_timer;
    int m_step = 0;
};

}  // namespace

TrashPage::TrashPage(const PageContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("trash-page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_shell = new DiaryShell(context, this);
    // The toolbar card carries the heading.
    m_shell->setShowTitleBar(false);
    m_shell->setTitle(AppStrings::current().trashNav());
    layout->addWidget(m_shell);

    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_spinner = new TrashLoadingIndicator(body);
    m_message = new QLabel(body);
    m_message->setObjectName(QStringLiteral("trash-message"));
    // An error's text comes from outside: never markup.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_list = new VirtualEntryList(body);
    m_list->setObjectName(QStringLiteral("trash-entry-list"));
    // The callbacks hold a bare pointer to the page, so the cards must not outlive it. The struct
    // is copied into the factory and from there into each card.
    TrashEntryCard::Actions actions;
    actions.isSelected = [this](const QString& id) { return m_selection.contains(id); };
    actions.isBusy = [this] { return isBusy(); };
    actions.select = [this](const DiaryEntry& entry, bool selected) {
        setSelected(entry, selected);
    };
    actions.preview = [this](const DiaryEntry& entry) { openPreview(entry); };
    actions.restore = [this](const DiaryEntry& entry) {
        // Restores this one entry whether or not it is ticked, through the same method as the
        // toolbar.
        launchGuarded(this, restoreEntries({entry}));
    };
    m_list->setCardFactory(
        [actions](QWidget* parent) { return new TrashEntryCard(actions, parent); });
    m_list->setOpenAction([this](const DiaryEntry& entry) { openPreview(entry); });
    m_toolbar = new TrashToolbar;
    // The selected ids are turned into entries at the moment of the press, against the list shown
    // then. The result is a separate list, so ticking other cards later does not change what is
    // restored.
    m_toolbar->setRestoreAction(
        [this] { launchGuarded(this, restoreEntries(m_selection.selectedIn(m_entries))); });
    m_toolbar->setToggleAllAction([this] { toggleAll(); });
    m_toolbar->setClearAction(
        [this] { launchGuarded(this, confirmAndClearTrash(m_selection.selectedIn(m_entries))); });
    m_list->setHeader(m_toolbar);
    bodyLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    bodyLayout->addWidget(m_message, 1);
    bodyLayout->addWidget(m_list, 1);
    m_shell->setBody(body);

    // The message colour is set in its palette and does not follow the theme by itself;
    // m_messageIsError remembers which of the two colours to take again.
    connect(&ThemeHub::instance(), &ThemeHub::themeChanged, this, [this] {
        styleMessage(m_messageIsError);
        remeasure();
    });

    if (AppContainer* c = m_context.container) {
        // A trash left failed by an earlier visit is loaded afresh.
        if (c->exists(trashDiaryControllerProvider) &&
            c->read(trashDiaryControllerProvider)->state().hasError()) {
            c->invalidate(trashDiaryControllerProvider);
        }
        c->observe(trashDiaryControllerProvider, this, [this] { refresh(); });
        c->observe(diaryListVisualMediaVisibilityControllerProvider, this,
                   [this] { refreshVisualMedia(); });
    }
    // Fills the page from the present states; the observers above take care of later changes.
    // Without a container both calls return at once and the page stays unfilled.
    refreshVisualMedia();
    refresh();
}

void TrashPage::refreshVisualMedia() {
    if (!m_context.container) return;
    auto visibility = m_context.container->read(diaryListVisualMediaVisibilityControllerProvider);
    const auto& state = visibility->state();
    // Loading or failed counts as shown.
    m_list->setShowVisualMedia(state.hasValue() ? state.value() : true);
}

// An error is looked at before a value, so a state that has both shows the message. The early
// returns leave m_entries and the selection as they were, so a reload does not lose the ticks.
void TrashPage::refresh() {
    if (!m_context.container) return;
    auto controller = m_context.container->read(trashDiaryControllerProvider);
    const auto& state = controller->state();
    const AppStrings s = AppStrings::current();
    // Set apart from the branches below: a state that is loading and still has a value shows the
    // spinner above the list or the empty text.
    m_spinner->setVisible(state.isLoading());
    if (state.hasError()) {
        m_message->setText(s.failedToLoadTrash(state.errorMessage()));
        styleMessage(true);
        m_message->show();
        m_list->hide();
        return;
    }
    if (!state.hasValue()) {
        m_message->hide();
        m_list->hide();
        return;
    }
    m_entries = state.value();
    // Has to come before refreshSelectionState, which passes the count on to the toolbar;
    // otherwise ids of entries that have left the trash could still be counted.
    m_selection.prune(m_entries);
    if (m_entries.isEmpty()) {
        m_message->setText(s.trashEmpty());
        styleMessage(false);
        m_message->show();
        m_list->hide();
    } else {
        m_message->hide();
        m_list->show();
    }
    // The toolbar first: the cards' rows start under its height.
    refreshSelectionState();
    m_list->setEntries(m_entries);
}

// Must follow each change of the selection or of a busy flag, since neither the toolbar nor the
// cards watch them. Refreshing the visible cards is enough: a card that is reused later asks for
// its state in setEntry.
void TrashPage::refreshSelectionState() {
    m_toolbar->setState(
        {m_selection.count(), m_selection.coversAll(m_entries), m_restoring, m_deleting});
    for (DiaryCard* card : m_list->visibleCards()) {
        if (auto* trashCard = qobject_cast<TrashEntryCard*>(card)) trashCard->refreshState();
    }
}

void TrashPage::styleMessage(bool error) {
    m_messageIsError = error;
    const DiaryTheme& theme = ThemeHub::current();
    m_message->setFont(theme.text.bodyLarge.font());
    QPalette pal = m_message->palette();
    pal.setColor(QPalette::WindowText, error ? theme.scheme.error : theme.mutedText());
    m_message->setPalette(pal);
}

// Hands the list the same entries again to have them laid out anew; an empty trash has no cards to
// measure.
void TrashPage::remeasure() {
    // Another theme or language measures the cards differently.
    if (!m_entries.isEmpty()) m_list->setEntries(m_entries);
}

void TrashPage::setSelected(const DiaryEntry& entry, bool selected) {
    m_selection.set(entry.id, selected);
    refreshSelectionState();
}

void TrashPage::toggleAll() {
    m_selection.toggleAll(m_entries);
    refreshSelectionState();
}

void TrashPage::openPreview(const DiaryEntry& entry) {
    if (!m_context.router) return;
    // The lambda captures nothing and gets the router and the entry as parameters, because a
    // coroutine copies its parameters into its frame while captures would die with the temporary
    // lambda. The QPointer then shows whether the router is still there. The entry travels as a
    // plain DiaryEntry inside the std::any, which is the first type entryFromRouteExtra tries.
    launchGuarded(this, [](QPointer<AppRouter> router, DiaryEntry entry) -> QCoro::Task<void> {
        if (!router) co_return;
        // Named first: GCC 12 destroys temporaries of a co_await expression twice.
        auto push = router->push(QStringLiteral("/trash/preview"), std::any(entry));
        co_await std::move(push);
    }(m_context.router, entry));
}

// Serves both the card button and the toolbar. The entries come by value, so the coroutine keeps
// its own list while it is suspended, even when m_entries is replaced meanwhile.
QCoro::Task<void> TrashPage::restoreEntries(QList<DiaryEntry> entries) {
    if (entries.isEmpty() || isBusy() || !m_context.container) co_return;
    QPointer<TrashPage> self(this);
    // Set before the first co_await, so a second press during the wait finds isBusy() true and
    // returns.
    m_restoring = true;
    refreshSelectionState();
    std::exception_ptr failure;
    try {
        auto waiting = DataLayerLock::instance().waitUntilFree();
        co_await std::move(waiting);
        // The page can be destroyed while the coroutine is suspended. self is a local in the
        // coroutine's frame and can still be asked then, whereas reading a member could not be
        // allowed.
        if (!self) co_return;
        // Read after the wait: the controller held before may have gone with
        // the data layer it belonged to.
        if (!m_context.container) throw std::runtime_error("The diary is not open.");
        auto controller = m_context.container->read(trashDiaryControllerProvider);
        auto restoring = controller->restoreEntries(entries);
        co_await std::move(restoring);
    } catch (...) {
        // Only stored here, so that success and failure go through the same check of self and the
        // same reset of the flag below.
        failure = std::current_exception();
    }
    if (!self) co_return;
    // Cleared before refreshSelectionState, which reads it to give the cards their restore
    // handlers back. After a failure the selection is kept, so the same entries can be tried
    // again.
    m_restoring = false;
    if (failure) {
        refreshSelectionState();
        showAppSnackBar(this, AppStrings::current().restoreFailed(errorText(failure)),
                        AppSnackBarTone::error);
        co_return;
    }
    // Takes out just the restored entries: with A, B and C ticked, restoring A from its card
    // leaves B and C selected.
    m_selection.remove(entries);
    refreshSelectionState();
    showAppSnackBar(this, AppStrings::current().restoredEntries(int(entries.size())),
                    AppSnackBarTone::success);
}

// Asks first, then works like restoreEntries. The list is fixed when the button is pressed, so the
// number named in the dialog is the number handed to clearTrash, whatever is ticked in between.
QCoro::Task<void> TrashPage::confirmAndClearTrash(QList<DiaryEntry> entries) {
    if (entries.isEmpty() || isBusy() || !m_context.container) co_return;
    QPointer<TrashPage> self(this);
    const AppStrings s = AppStrings::current();
    auto asking = showConfirmationDialog(this, s.clearTrashConfirmTitle(),
                                         s.clearTrashConfirmMessage(int(entries.size())),
                                         s.clearTrash(), s.cancelAction());
    const bool confirmed = co_await std::move(asking);
    // A restore that began while the dialog was up goes first.
    if (!self || !confirmed || isBusy()) co_return;
    // Not set until the answer is in, so an open or cancelled dialog does not block the page and a
    // cancel has nothing to undo.
    m_deleting = true;
    refreshSelectionState();
    std::exception_ptr failure;
    try {
        auto waiting = DataLayerLock::instance().waitUntilFree();
        co_await std::move(waiting);
        if (!self) co_return;
        if (!m_context.container) throw std::runtime_error("The diary is not open.");
        auto controller = m_context.container->read(trashDiaryControllerProvider);
        auto clearing = controller->clearTrash(entries);
        co_await std::move(clearing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    m_deleting = false;
    if (failure) {
        refreshSelectionState();
        showAppSnackBar(this, AppStrings::current().clearTrashFailed(errorText(failure)),
                        AppSnackBarTone::error);
        co_return;
    }
    // Empties the whole selection, whereas a restore takes out only its own entries; a failure has
    // already returned above with the ticks kept.
    m_selection.clear();
    refreshSelectionState();
    showAppSnackBar(this, AppStrings::current().trashCleared(int(entries.size())),
                    AppSnackBarTone::success);
}

// refresh also renews the error or empty text, which is plain text set once and not tied to the
// language. The delayed call names the page as its context, so Qt drops it if the page is
// destroyed first.
void TrashPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        m_shell->setTitle(AppStrings::current().trashNav());
        refresh();
        // After the cards and the toolbar have taken the new texts.
        QTimer::singleShot(0, this, [this] { remeasure(); });
    }
    QWidget::changeEvent(event);
}

// The page is created without a parent, so the caller has to take ownership of it.
QWidget* createTrashPage(const PageContext& context) {
    return new TrashPage(context);
}

}  // namespace velmora
