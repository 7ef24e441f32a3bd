/*
 * Shows one trashed entry read-only with a button to restore it, or a centred text when the route
 * brought no entry. The page works on its own copy of the entry and does not observe the trash.
 * The constructor builds one of two bodies, and rebuildBody renews it on each theme or language
 * change. restoreEntry hands the entry to the trash controller and, on success, sends the router
 * back to the trash list.
 */
#include "ui/pages/trash_preview_page.h"

#include "core/container/app_container.h"
#include "core/container/guarded_task.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/controllers/trash_diary_controller.h"
#include "core/localization/app_strings.h"
#include "kit/action_button.h"
#include "kit/app_snack_bar.h"
#include "kit/theme_hub.h"
#include "ui/pages/route_pages.h"
#include "ui/widgets/data_layer_lock.h"
#include "ui/widgets/diary_shell.h"
#include "ui/widgets/entry_readonly_view.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <stdexcept>

namespace velmora {

// The pointer form of any_cast gives null for another type and does not throw, so an empty or
// unrelated extra ends as std::nullopt. An optional is accepted too and may itself be empty, which
// leads to the same result.
std::optional<DiaryEntry> TrashPreviewPage::entryFromRouteExtra(const std::any& extra) {
    if (const auto* entry = std::any_cast<DiaryEntry>(&extra)) return *entry;
    if (const auto* entry = std::any_cast<std::optional<DiaryEntry>>(&extra)) return *entry;
    return std::nullopt;
}

TrashPreviewPage::TrashPreviewPage(const PageContext& context, std::optional<DiaryEntry> entry,
                                   QWidget* parent)
    : QWidget(parent), m_context(context), m_entry(std::move(entry)) {
    setObjectName(QStringLiteral("trash-preview-page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_shell = new DiaryShell(context, this);
    // The header bar shows only the restore button.
    m_shell->setShowTitleBar(false);
    m_shell->setTitle(AppStrings::current().previewEntry());
    layout->addWidget(m_shell);

    // The scroll area and the button exist only with an entry, the empty label only without one.
    // Code that runs for both cases has to test for them first, as rebuildBody, setRestoring and
    // changeEvent do.
    if (m_entry) {
        m_restoreButton = new ActionButton;
        m_restoreButton->setObjectName(QStringLiteral("trash-preview-restore"));
        m_restoreButton->setGlyph(AppGlyph::restore);
        m_restoreButton->setVariant(ActionButtonVariant::tinted);
        m_restoreButton->setMinHeight(44);
        m_restoreButton->setPadding(QMargins(13, 12, 13, 12));
        m_restoreButton->setToolTip(AppStrings::current().restoreEntry());
        m_shell->setActions({m_restoreButton});
        m_scroll = new QScrollArea;
        m_scroll->setObjectName(QStringLiteral("trash-preview-scroll"));
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setAutoFillBackground(false);
        m_scroll->viewport()->setAutoFillBackground(false);
        m_shell->setBody(m_scroll);
        // Also installs the press handler for the first time; without this call the button would
        // do nothing.
        setRestoring(false);
    } else {
        m_empty = new QLabel;
        m_empty->setObjectName(QStringLiteral("trash-preview-empty"));
        m_empty->setTextFormat(Qt::PlainText);
        m_empty->setAlignment(Qt::AlignCenter);
        m_empty->setWordWrap(true);
        m_shell->setBody(m_empty);
    }
    // The read-only view takes its colours when it is built.
    connect(&ThemeHub::instance(), &ThemeHub::themeChanged, this, [this] { rebuildBody(); });
    rebuildBody();
}

void TrashPreviewPage::rebuildBody() {
    const AppStrings s = AppStrings::current();
    const DiaryTheme& theme = ThemeHub::current();
    if (m_empty) {
        m_empty->setText(s.noEntriesYet());
        m_empty->setFont(theme.text.bodyLarge.font());
        QPalette pal = m_empty->palette();
        pal.setColor(QPalette::WindowText, theme.mutedText());
        m_empty->setPalette(pal);
        // Needed as a guard too: past this point both m_scroll and m_entry are used unchecked.
        return;
    }
    // Read before the content is replaced, so that a theme or language change does not by itself
    // send the reader back to the top. On the first build it is 0.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 6, 48);
    column->addWidget(new EntryReadonlyView(*m_entry, m_context.router, content));
    // setWidget deletes the previous view.
    m_scroll->setWidget(content);
    // The scroll bar limits the value to its range at this moment: 900 against a maximum of 700
    // becomes 700.
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

// The button keeps its handler while it shows loading; it is restoreEntry that turns a second
// press away by testing m_restoring.
void TrashPreviewPage::setRestoring(bool restoring) {
    m_restoring = restoring;
    if (!m_restoreButton) return;
    m_restoreButton->setLoading(restoring);
    m_restoreButton->setOnPressed([this] { launchGuarded(this, restoreEntry()); });
}

QCoro::Task<void> TrashPreviewPage::restoreEntry() {
    if (!m_entry || m_restoring || !m_context.container) co_return;
    QPointer<TrashPreviewPage> self(this);
    // Comes before the first co_await, so the wait for the lock already counts as restoring.
    setRestoring(true);
    std::exception_ptr failure;
    try {
        auto waiting = DataLayerLock::instance().waitUntilFree();
        co_await std::move(waiting);
        // After a suspension the page may be gone, so self is tested before any member is read;
        // the test below the try block does the same for the restore itself.
        if (!self) co_return;
        // Read after the wait: the controller held before may have gone with
        // the data layer it belonged to.
        if (!m_context.container) throw std::runtime_error("The diary is not open.");
        auto controller = m_context.container->read(trashDiaryControllerProvider);
        auto restoring = controller->restoreEntries({*m_entry});
        co_await std::move(restoring);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    // Runs for both outcomes, so after a failure the button can be pressed again on the same
    // entry.
    setRestoring(false);
    const AppStrings s = AppStrings::current();
    if (failure) {
        showAppSnackBar(this, s.restoreFailed(errorText(failure)), AppSnackBarTone::error);
        co_return;
    }
    showAppSnackBar(this, s.restoredEntries(1), AppSnackBarTone::success);
    // Navigation comes last because the page may be removed by it; nothing after this line may use
    // a member.
    if (m_context.router) m_context.router->go(QStringLiteral("/trash"));
}

// The title and the tooltip were set as fixed texts and have to be fetched again; rebuildBody then
// renews the empty text or builds a new view of the entry.
void TrashPreviewPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        const AppStrings s = AppStrings::current();
        m_shell->setTitle(s.previewEntry());
        if (m_restoreButton) m_restoreButton->setToolTip(s.restoreEntry());
        rebuildBody();
    }
    QWidget::changeEvent(event);
}

// Returns a page without a parent, so ownership passes to the caller. A route opened without a
// usable extra still gets a page, the one with the empty text.
QWidget* createTrashPreviewPage(const PageContext& context) {
    return new TrashPreviewPage(context,
                                TrashPreviewPage::entryFromRouteExtra(context.match.extra));
}

}  // namespace velmora
