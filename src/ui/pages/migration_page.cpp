/*
 * Shows where the diary data lies and lets the user export it to a folder or import it from one.
 * Both actions are coroutines started by the buttons: they ask for a folder, set their busy flag,
 * run the migration service and report the outcome in a snack bar. The two flags are shared, so
 * one run keeps the other from starting, and refreshButtons() has to follow a change to either. An
 * import also locks the data layer until the entry and trash lists have loaded again. The page may
 * be closed during a wait, so its members are used afterwards only once a guarded pointer shows it
 * still exists.
 */
#include "ui/pages/migration_page.h"

#include "core/container/app_container.h"
#include "core/container/guarded_task.h"
#include "core/controllers/diary_controller.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/controllers/trash_diary_controller.h"
#include "core/data/diary_data_providers.h"
#include "core/data/diary_repository.h"
#include "core/localization/app_strings.h"
#include "core/migration/diary_migration_providers.h"
#include "core/platform/platform_services.h"
#include "kit/action_button.h"
#include "kit/app_snack_bar.h"
#include "kit/confirmation_dialog.h"
#include "kit/context_tooltip.h"
#include "kit/theme_hub.h"
#include "ui/pages/migration_page_parts.h"
#include "ui/widgets/data_layer_lock.h"
#include "ui/widgets/diary_shell.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <optional>

namespace velmora {
namespace {

constexpr int kMaxColumnWidth = 920;

// Rethrows the stored exception to get at its message. The pointer must not be null, which
// std::rethrow_exception() does not allow; the callers come here only without a result, and then
// their catch block has stored an exception.
QString failureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

// Waits until the re-created holders of the entry lists have loaded, so that
// nothing writes through the data layer before it stands again. A holder
// that fails to load shows its error on its own screens.
QCoro::Task<void> reloadDataHolders(QPointer<AppContainer> container) {
    // The coroutine works from its own guarded pointer and not from the page, which may be gone by
    // now. Without a container there is nothing to wait for.
    if (!container) co_return;
    auto entries = container->read(diaryControllerProvider);
    auto trash = container->read(trashDiaryControllerProvider);
    // The two waits have a try block each, so that entries failing to load do not cut short the
    // wait for the trash.
    try {
        auto loadingEntries = entries->future();
        co_await std::move(loadingEntries);
    } catch (...) {
    }
    try {
        auto loadingTrash = trash->future();
        co_await std::move(loadingTrash);
    } catch (...) {
    }
}

}  // namespace

MigrationPage::MigrationPage(const PageContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("migration-page"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_shell = new DiaryShell(context, this);
    outer->addWidget(m_shell);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("migration-scroll-view"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the scroll area nor its viewport fills its background, or they would cover the one
    // the shell paints.
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);

    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget(content);
    column->setMaximumWidth(kMaxColumnWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addStretch(1);
    // With stretches of 1, 1000 and 1 the column takes nearly the whole width until it reaches its
    // maximum; the outer stretches then share the rest and centre it. A row of 1320 px leaves 200
    // px on either side.
    row->addWidget(column, 1000);
    row->addStretch(1);
    auto* cards = new QVBoxLayout(column);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(18);

    m_locationCard = new MigrationCard(column);
    m_locationCard->setObjectName(QStringLiteral("migration-location-card"));
    m_dataPath = new QLabel(QStringLiteral("..."), m_locationCard);
    m_dataPath->setObjectName(QStringLiteral("migration-data-path"));
    // A path is shown as it is, never as markup.
    m_dataPath->setTextFormat(Qt::PlainText);
    m_dataPath->setWordWrap(true);
    m_dataPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_locationCard->column()->addWidget(m_dataPath);

    m_exportCard = new MigrationCard(column);
    m_exportCard->setObjectName(QStringLiteral("migration-export-card"));
    m_exportButton = new ActionButton(QString(), m_exportCard);
    m_exportButton->setObjectName(QStringLiteral("migration-export-button"));
    m_exportButton->setVariant(ActionButtonVariant::filled);
    m_exportButton->setGlyph(AppGlyph::upload);
    m_exportProgress = new MigrationProgressView(m_exportCard);
    m_exportProgress->setObjectName(QStringLiteral("migration-export-progress"));
    m_exportProgress->hide();
    m_exportCard->column()->addWidget(m_exportButton, 0, Qt::AlignLeft);
    m_exportCard->column()->addWidget(m_exportProgress);

    m_importCard = new MigrationCard(column);
    m_importCard->setObjectName(QStringLiteral("migration-import-card"));
    m_importButton = new ActionButton(QString(), m_importCard);
    m_importButton->setObjectName(QStringLiteral("migration-import-button"));
    m_importButton->setVariant(ActionButtonVariant::tinted);
    m_importButton->setDanger(true);
    m_importButton->setGlyph(AppGlyph::download);
    m_importProgress = new MigrationProgressView(m_importCard);
    m_importProgress->setObjectName(QStringLiteral("migration-import-progress"));
    m_importProgress->hide();
    m_importCard->column()->addWidget(m_importButton, 0, Qt::AlignLeft);
    m_importCard->column()->addWidget(m_importProgress);

    cards->addWidget(m_locationCard);
    cards->addWidget(m_exportCard);
    cards->addWidget(m_importCard);
    cards->addStretch(1);
    scroll->setWidget(content);
    // setWidget() makes the content paint a background; the shell's shows through.
    content->setAutoFillBackground(false);
    m_shell->setBody(scroll);

    // Runs once now and again after each theme change. The page is the connection's context, so
    // the connection ends with it.
    auto restyle = [this] {
        const DiaryTheme& t = ThemeHub::current();
        m_dataPath->setFont(t.text.bodyMedium.font());
        // HexArgb writes the alpha as well, as in #80404040. The default form of name() would drop
        // it and draw a translucent colour as opaque.
        m_dataPath->setStyleSheet(
            QStringLiteral("color: %1;").arg(t.mutedText().name(QColor::HexArgb)));
    };
    restyle();
    connect(&ThemeHub::instance(), &ThemeHub::themeChanged, this, restyle);

    // Both calls touch the shell, the cards and the buttons, so they come after these are built.
    // refreshButtons() is also what first gives the buttons their actions.
    retranslate();
    refreshButtons();
    // The path comes from the platform's folders, which may be slow or fail:
    // the page opens with "..." in its place.
    QTimer::singleShot(0, this, [this] { loadDataPath(); });
}

void MigrationPage::loadDataPath() {
    try {
        m_dataPath->setText(DiaryMigrationService::appDataRootPath());
    } catch (const std::exception&) {
        // The location stays unknown; export and import report the cause.
    }
}

void MigrationPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void MigrationPage::retranslate() {
    const AppStrings s = AppStrings::current();
    m_shell->setTitle(s.migrationTitle());
    m_locationCard->heading()->setText(s.currentDataLocation());
    m_exportCard->heading()->setText(s.exportMigrationPackage());
    m_exportCard->help()->setHelpText(s.exportMigrationHint());
    m_importCard->heading()->setText(s.importMigrationPackage());
    m_importCard->help()->setHelpText(s.importMigrationHint());
    // The labels depend on the busy flags, so a language change during a run keeps the running
    // text, in the new language.
    m_exportButton->setLabel(m_exporting ? s.exportingMigrationPackage()
                                         : s.exportMigrationPackage());
    m_importButton->setLabel(m_importing ? s.importingMigrationPackage()
                                         : s.importMigrationPackage());
}

void MigrationPage::refreshButtons() {
    // Either flag takes the action from both buttons, while the loading state shows only on the
    // one whose run is going. An empty function stands for no action.
    const bool busy = m_exporting || m_importing;
    m_exportButton->setLoading(m_exporting);
    m_importButton->setLoading(m_importing);
    m_exportButton->setOnPressed(busy ? std::function<void()>()
                                      : [this] { launchGuarded(this, exportPackage()); });
    m_importButton->setOnPressed(busy ? std::function<void()>()
                                      : [this] { launchGuarded(this, importPackage()); });
    retranslate();
}

void MigrationPage::setExporting(bool exporting) {
    // The flag is set first because refreshButtons() reads it. The progress goes back to an empty
    // text and 0 of 0, so a new run does not open with the numbers of the last one.
    m_exporting = exporting;
    m_exportProgress->setVisible(exporting);
    if (exporting) m_exportProgress->setProgress(QString(), 0, 0);
    refreshButtons();
}

void MigrationPage::setImporting(bool importing) {
    m_importing = importing;
    m_importProgress->setVisible(importing);
    if (importing) m_importProgress->setProgress(QString(), 0, 0);
    refreshButtons();
}

void MigrationPage::showProgress(MigrationProgressView* view, const MigrationProgress& progress) {
    // The phase is put into words at the moment it is reported, so after a language change the
    // next report appears in the new language.
    view->setProgress(AppStrings::current().migrationPhase(progress.phase), progress.filesDone,
                      progress.filesTotal);
}

QCoro::Task<void> MigrationPage::exportPackage() {
    if (m_exporting || m_importing) co_return;
    // Locals of a coroutine live in its frame and outlast the page. The container is copied out of
    // m_context for the same reason: that member goes with the page.
    QPointer<MigrationPage> self(this);
    QPointer<AppContainer> container(m_context.container);
    auto picking = PlatformServices::filePicker().pickDirectory(
        AppStrings::current().selectMigrationExportFolder());
    const std::optional<QString> folder = co_await std::move(picking);
    // Comes before any use of a member, since the page may have been closed while the picker was
    // open.
    if (!self) co_return;
    // A cancelled picker gives no value, and a blank path counts the same; both end with the
    // warning and leave the flags untouched.
    if (!folder || folder->trimmed().isEmpty()) {
        showAppSnackBar(this, AppStrings::current().migrationFolderNotSelected(),
                        AppSnackBarTone::warning);
        co_return;
    }
    // Another run may have begun while the picker was open.
    if (m_exporting || m_importing) co_return;
    // From here until setExporting(false) neither button starts anything. The catch below takes
    // any exception, so a failure reaches that call too.
    setExporting(true);

    std::optional<MigrationExportResult> result;
    std::exception_ptr failure;
    try {
        // Thrown into the catch below, so a closed container is reported like any other failure.
        if (!container) throw std::runtime_error("The diary is not available.");
        auto repository = container->read(diaryRepositoryProvider);
        auto service = container->read(diaryMigrationServiceProvider);
        auto listingActive = repository->listEntries();
        // The four lists are read one after the other before the export starts, so if one of them
        // fails no package is begun. The page is not checked between these waits: if it closes,
        // the export still runs to its end and only the progress and the message are dropped.
        QList<DiaryEntry> active = co_await std::move(listingActive);
        auto listingTrash = repository->listTrashedEntries();
        QList<DiaryEntry> trashed = co_await std::move(listingTrash);
        auto listingTags = repository->listTagLibrary();
        QStringList tags = co_await std::move(listingTags);
        auto listingMoods = repository->listMoodLibrary();
        QList<DiaryMood> moods = co_await std::move(listingMoods);
        // Holds the guarded pointer by value, as a report may arrive after the page has closed.
        auto progress = [self](const MigrationProgress& p) {
            if (self) self->showProgress(self->m_exportProgress, p);
        };
        // The lists are moved into the call and must not be read after it.
        auto exporting = service->exportPackage(std::move(active), *folder, std::move(moods),
                                                std::move(tags), std::move(trashed), progress);
        result = co_await std::move(exporting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    setExporting(false);
    const AppStrings s = AppStrings::current();
    // The result is set exactly when nothing above has thrown, so the other branch can rely on a
    // stored failure.
    if (result) {
        showAppSnackBar(this, s.migrationExported(result->entryCount, result->path),
                        AppSnackBarTone::success);
    } else {
        showAppSnackBar(this, s.migrationExportFailed(failureText(failure)),
                        AppSnackBarTone::error);
    }
}

QCoro::Task<void> MigrationPage::importPackage() {
    if (m_exporting || m_importing) co_return;
    QPointer<MigrationPage> self(this);
    QPointer<AppContainer> container(m_context.container);
    // Copied like the container, and guarded because the router is used only at the very end,
    // after several waits.
    QPointer<AppRouter> router(m_context.router);
    auto picking = PlatformServices::filePicker().pickDirectory(
        AppStrings::current().selectMigrationImportFolder());
    const std::optional<QString> folder = co_await std::move(picking);
    if (!self) co_return;
    if (!folder || folder->trimmed().isEmpty()) {
        showAppSnackBar(this, AppStrings::current().migrationFolderNotSelected(),
                        AppSnackBarTone::warning);
        co_return;
    }
    const AppStrings ask = AppStrings::current();
    auto asking = showConfirmationDialog(this, ask.importMigrationConfirmTitle(),
                                         ask.importMigrationConfirmMessage(),
                                         ask.confirmImportMigration(), ask.cancelAction());
    const bool confirmed = co_await std::move(asking);
    // Cancelling needs no message. Both flags are then checked again, as the picker and the dialog
    // each gave another run time to begin.
    if (!self || !confirmed) co_return;
    if (m_exporting || m_importing) co_return;
    setImporting(true);

    // Held by this frame, not by the page: a page closed meanwhile still
    // lets the import and the reload finish before the window is usable.
    DataLayerLock::Hold hold = DataLayerLock::instance().hold(window());
    std::optional<MigrationImportResult> result;
    std::exception_ptr failure;
    try {
        if (!container) throw std::runtime_error("The diary is not available.");
        auto progress = [self](const MigrationProgress& p) {
            if (self) self->showProgress(self->m_importProgress, p);
        };
        // Re-creates the data holders afterwards, on success and on failure.
        auto importing = importMigrationPackage(*container, *folder, progress);
        result = co_await std::move(importing);
    } catch (...) {
        // Only stored here: co_await is not allowed inside a catch block, and the reload below has
        // to run after a failed import as well.
        failure = std::current_exception();
    }
    // The import itself is over, but the progress stays visible with the reloading text, since the
    // lists are not back yet.
    if (self) self->m_importProgress->setProgress(AppStrings::current().reloadingDiaryData(), 0, 0);
    auto reloading = reloadDataHolders(container);
    co_await std::move(reloading);
    // The order matters. Releasing before the reload ends would let edits reach holders that are
    // still loading, and releasing after the check for the page would skip this call when the page
    // was closed.
    hold.release();
    if (!self) co_return;

    setImporting(false);
    const AppStrings s = AppStrings::current();
    if (result) {
        showAppSnackBar(this, s.migrationImported(result->entryCount), AppSnackBarTone::success);
        // Leaving for the start page comes last, as the page may not outlast it and nothing after
        // it uses a member. After a failure the user stays here and can try again.
        if (router) router->go(QStringLiteral("/"));
    } else {
        showAppSnackBar(this, s.migrationImportFailed(failureText(failure)),
                        AppSnackBarTone::error);
    }
}

QWidget* createMigrationPage(const PageContext& context) {
    // Created without a parent, so the caller has to take it over.
    return new MigrationPage(context);
}

}  // namespace velmora
