/*
 * Implements the command table of the command-line program. A row of the table ties a name and its
 * accepted arguments to a coroutine, which loads entries through the container's controllers or
 * repository, does its work and prints the result through the context. Loading and saving steps
 * are awaited through failingWith, which turns an exception into a CliFailure with the localised
 * prefix, while failures that already carry their final text pass through it. Arguments are read
 * by position without a count check here, so the limits in the table have to be enforced before a
 * command runs.
 */
#include "cli/cli_command.h"

#include "cli/entry_json.h"
#include "cli/look_back_output.h"
#include "core/ai/diary_ai_failure_message.h"
#include "core/ai/diary_ai_providers.h"
#include "core/container/app_container.h"
#include "core/controllers/diary_controller.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/controllers/mood_library_controller.h"
#include "core/controllers/trash_diary_controller.h"
#include "core/data/diary_data_providers.h"
#include "core/data/diary_repository.h"
#include "core/editor/editor_draft.h"
#include "core/export/diary_export_providers.h"
#include "core/export/diary_export_service.h"
#include "core/export/export_documents.h"
#include "core/export/export_names.h"
#include "core/lookback/look_back.h"
#include "core/migration/diary_migration_providers.h"
#include "core/migration/diary_migration_service.h"
#include "core/platform/local_storage_service.h"
#include "core/platform/platform_services.h"
#include "core/search/entry_search.h"
#include "core/search/search_index.h"
#include "core/settings/settings_providers.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSet>

namespace velmora::cli {
namespace {

// Reads what() as UTF-8, the encoding in which toStdString stores the texts of the CLI's own
// exceptions.
QString errorText(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

// Runs a step of an operation; any failure becomes the operation's localised
// failure text (the prefix the app shows, then the cause).
template <class T, class Prefix>
QCoro::Task<T> failingWith(QCoro::Task<T> step, Prefix prefix) {
    // A QCoro task starts when it is created, so the step may already have failed by now. Its
    // exception is kept in the task and rethrown by this co_await, which is why awaiting inside
    // the try is enough to catch it.
    try {
        co_return co_await std::move(step);
    } catch (const CliFailure&) {
        // Both CLI exceptions derive from std::runtime_error, so their handlers must stand before
        // the one for std::exception. Otherwise an unknown mood in add, a usage error with status
        // 2, would turn into a save failure with status 1, and a CliFailure would get a second
        // prefix.
        throw;
    } catch (const CliUsageError&) {
        throw;
    } catch (const std::exception& error) {
        throw CliFailure(prefix(errorText(error)));
    }
}

// Waits for the controller's first loaded list. A load error is not handled here; it rises to the
// caller, which reaches failingWith directly or through its own caller.
QCoro::Task<QList<DiaryEntry>> activeEntries(CliContext& context) {
    auto controller = context.container.read(diaryControllerProvider);
    co_return co_await controller->future();
}

// The trash counterpart of activeEntries, with the same rule: the caller supplies the failure
// text.
QCoro::Task<QList<DiaryEntry>> trashedEntries(CliContext& context) {
    auto controller = context.container.read(trashDiaryControllerProvider);
    co_return co_await controller->future();
}

// Returns a copy, so the entry found stays valid after the list is gone. An unknown id gives an
// empty optional, and each caller picks its own message for that.
std::optional<DiaryEntry> withId(const QList<DiaryEntry>& entries, const QString& id) {
    for (const DiaryEntry& entry : entries) {
        if (entry.id == id) return entry;
    }
    return std::nullopt;
}

// The entry with the id, active or trashed.
QCoro::Task<DiaryEntry> anyEntry(CliContext& context, QString id) {
    // The strings are copied into this coroutine and again into each lambda, so the prefix can be
    // built after a suspension without leaning on a reference.
    const AppStrings strings = context.strings;
    QCoro::Task<QList<DiaryEntry>> listing =
        failingWith(activeEntries(context),
                    [strings](const QString& e) { return strings.failedToLoadEntries(e); });
    const QList<DiaryEntry> active = co_await std::move(listing);
    // An active match ends the search here: the trash is then never loaded, and a trash that
    // cannot be read does not stop a command on an active entry.
    if (auto entry = withId(active, id)) co_return *entry;
    QCoro::Task<QList<DiaryEntry>> trashListing =
        failingWith(trashedEntries(context),
                    [strings](const QString& e) { return strings.failedToLoadTrash(e); });
    const QList<DiaryEntry> trashed = co_await std::move(trashListing);
    if (auto entry = withId(trashed, id)) co_return *entry;
    // Reached only when both lists loaded and neither holds the id, so this means a wrong id and
    // not a failed load.
    throw CliFailure(context.texts.noEntry(id));
}

// For single documents: the JSON is laid out whole in memory with an indent of two, and print adds
// the closing line break.
void printJson(CliContext& context, const nlohmann::ordered_json& json) {
    context.print(QString::fromStdString(json.dump(2)));
}

// A listing can hold the whole diary: it is written as it is laid out.
void printEntriesJson(CliContext& context, const QList<DiaryEntry>& entries) {
    writeEntriesJson(entries, context.write);
    // Unlike print, write adds no line break, so the listing is ended here.
    context.write("\n");
}

// This and always fill the writes column for commands whose answer does not depend on their
// arguments. The column is about the diary itself: search uses never although it may refresh its
// index.
bool never(const CliArguments&) {
    return false;
}
bool always(const CliArguments&) {
    return true;
}

// --- list -------------------------------------------------------------------

QCoro::Task<void> runList(CliContext& context) {
    // Loads just the list that was asked for, so the failure prefix names the list that could not
    // be read. In the plain form an empty list prints nothing.
    const AppStrings strings = context.strings;
    const bool trash = context.arguments.has(QStringLiteral("--trash"));
    QList<DiaryEntry> entries;
    if (trash) {
        QCoro::Task<QList<DiaryEntry>> listing =
            failingWith(trashedEntries(context),
                        [strings](const QString& e) { return strings.failedToLoadTrash(e); });
        entries = co_await std::move(listing);
    } else {
        QCoro::Task<QList<DiaryEntry>> listing =
            failingWith(activeEntries(context),
                        [strings](const QString& e) { return strings.failedToLoadEntries(e); });
        entries = co_await std::move(listing);
    }
    if (context.arguments.has(QStringLiteral("--json"))) {
        printEntriesJson(context, entries);
        co_return;
    }
    for (const DiaryEntry& entry : entries) context.print(entryListLine(entry));
}

// --- show -------------------------------------------------------------------

// The media as an export of the entry would name them (existing files only).
QList<ExportedMediaFile> exportedNames(const DiaryEntry& entry) {
    QList<ExportedMediaFile> files;
    // Holds the relative paths given out so far. Each new path must go in before the next file is
    // named: with two images both called a.jpg, the second call can see that the first path is
    // taken.
    QSet<QString> used;
    for (const DiaryMedia& media : entry.media) {
        // A missing file is skipped before naming, so it takes up no name that a later file could
        // have had.
        if (!QFileInfo(media.path).isFile()) continue;
        const QString subfolder = exportMediaSubfolder(media.type);
        const QString name = uniqueExportFileName(media.path, subfolder, used);
        const QString relative = exportRelativePath(subfolder, name);
        used.insert(relative);
        files << ExportedMediaFile{media, name, relative};
    }
    return files;
}

// Finds the entry through anyEntry, so a trashed entry can be shown as well. The plain form is the
// text of an export, which is why it needs the media names worked out by exportedNames.
QCoro::Task<void> runShow(CliContext& context) {
    QCoro::Task<DiaryEntry> finding = anyEntry(context, context.arguments.positionals.at(0));
    const DiaryEntry entry = co_await std::move(finding);
    if (context.arguments.has(QStringLiteral("--json"))) {
        printJson(context, entryToJson(entry));
    } else {
        context.print(buildExportPlainText(entry, exportedNames(entry), context.strings));
    }
}

// --- add --------------------------------------------------------------------

QCoro::Task<QList<DiaryMood>> moodLibrary(CliContext& context) {
    auto controller = context.container.read(moodLibraryControllerProvider);
    co_return co_await controller->future();
}

// Copies the images one after another and keeps the order in which they were given. The paths are
// taken by value because the coroutine needs them after it suspends. A copy that throws ends the
// loop, and addThroughEditor then never reaches its save.
QCoro::Task<QList<DiaryMedia>> importImages(CliContext& context, QStringList paths) {
    auto storage = context.container.read(localStorageServiceProvider);
    QList<DiaryMedia> media;
    for (const QString& path : paths) {
        // A relative path is resolved against the working directory here, before storage sees it.
        QCoro::Task<QString> copying =
            storage->copyImageToAppStorage(QFileInfo(path).absoluteFilePath());
        const QString stored = co_await std::move(copying);
        // An imported photo, as the editor records one picked from the file system.
        DiaryMedia item;
        // The id is new for each path given, so naming the same file twice makes two separate
        // media items.
        item.id = PlatformServices::uuid().v4();
        item.type = MediaType::image;
        item.path = stored;
        item.addedAt = QDateTime::currentDateTime();
        item.origin = MediaOrigin::imported;
        media << item;
    }
    co_return media;
}

// Builds the entry with the editor's own draft, so the draft's rules apply to both ways of
// writing. The order matters: the mood is checked before the images are imported, so a mistyped
// mood ends the command before a file has been copied into storage.
QCoro::Task<DiaryEntry> addThroughEditor(CliContext& context) {
    const CliArguments& arguments = context.arguments;
    QCoro::Task<QList<DiaryMood>> loadingMoods = moodLibrary(context);
    const QList<DiaryMood> library = co_await std::move(loadingMoods);
    EditorDraft draft(std::nullopt);
    // For the single-value options the last one given counts: --title a --title b gives the title
    // b. An option left out becomes an empty string.
    draft.setTitle(arguments.value(QStringLiteral("--title")).value_or(QString()));
    draft.setContent(arguments.value(QStringLiteral("--content")).value_or(QString()));
    draft.setLocation(arguments.value(QStringLiteral("--location")).value_or(QString()));
    if (auto mood = arguments.value(QStringLiteral("--mood"))) {
        QStringList known;
        for (const DiaryMood& m : library) known << m.id;
        // A mood passes if the library holds it or DiaryMood::byId knows it; the error lists the
        // library's ids. Without --mood this block is skipped and the draft keeps the mood it
        // started with.
        if (!known.contains(*mood) && !DiaryMood::byId(*mood)) {
            throw CliUsageError(context.texts.unknownMood(*mood, known));
        }
        draft.setMoodId(*mood);
    }
    // Tags and images use the whole list of values instead of the last: --tag a --tag b calls
    // createTagFromInput twice, in that order.
    for (const QString& tag : arguments.values.value(QStringLiteral("--tag")))
        draft.createTagFromInput(tag);
    QCoro::Task<QList<DiaryMedia>> importing =
        importImages(context, arguments.values.value(QStringLiteral("--image")));
    draft.appendMedia(co_await std::move(importing));
    auto controller = context.container.read(diaryControllerProvider);
    // The library loaded at the start is handed on, so the save works with the same moods the
    // check above used.
    QCoro::Task<DiaryEntry> saving = draft.save(*controller, library);
    co_return co_await std::move(saving);
}

QCoro::Task<void> runAdd(CliContext& context) {
    // Only the presence of the option is tested: --title with an empty value gets past this line.
    // It runs before the work starts, so a missing title costs no load and no copy.
    if (!context.arguments.value(QStringLiteral("--title")))
        throw CliUsageError(context.texts.missingTitle());
    const AppStrings strings = context.strings;
    QCoro::Task<DiaryEntry> adding =
        failingWith(addThroughEditor(context),
                    [strings](const QString& e) { return strings.entrySaveFailed(e); });
    const DiaryEntry entry = co_await std::move(adding);
    // Just the id goes to standard output, so a script can pass it on to show, trash or analyze.
    context.print(entry.id);
}

// --- export-entry -----------------------------------------------------------

QCoro::Task<void> runExportEntry(CliContext& context) {
    // The first argument is the id, the second the target. The entry is looked up first, so an
    // unknown id fails before the export service is asked for anything.
    QCoro::Task<DiaryEntry> finding = anyEntry(context, context.arguments.positionals.at(0));
    const DiaryEntry entry = co_await std::move(finding);
    const AppStrings strings = context.strings;
    auto service = context.container.read(diaryExportServiceProvider);
    const QString target = QFileInfo(context.arguments.positionals.at(1)).absoluteFilePath();
    QCoro::Task<DiaryExportResult> exporting =
        failingWith(service->exportEntry(target, entry, strings),
                    [strings](const QString& e) { return strings.entryExportFailed(e); });
    const DiaryExportResult result = co_await std::move(exporting);
    // Prints the path the service reports, not the target that was typed.
    context.print(result.path);
}

// --- export-package and import-package -------------------------------------

QCoro::Task<MigrationExportResult> exportWholeDiary(CliContext& context, QString target) {
    // Reads straight from the repository, not from the controllers. The four lists are fetched one
    // after another, and exportPackage is called once all of them are there, so a failed read
    // stops the command before a package is begun.
    auto repository = context.container.read(diaryRepositoryProvider);
    QCoro::Task<QList<DiaryEntry>> listingActive = repository->listEntries();
    const QList<DiaryEntry> active = co_await std::move(listingActive);
    QCoro::Task<QList<DiaryEntry>> listingTrashed = repository->listTrashedEntries();
    const QList<DiaryEntry> trashed = co_await std::move(listingTrashed);
    QCoro::Task<QStringList> listingTags = repository->listTagLibrary();
    const QStringList tags = co_await std::move(listingTags);
    QCoro::Task<QList<DiaryMood>> listingMoods = repository->listMoodLibrary();
    const QList<DiaryMood> moods = co_await std::move(listingMoods);
    auto service = context.container.read(diaryMigrationServiceProvider);
    // Active and trashed entries have the same type and stand apart in the argument list, first
    // and last; swapping them would compile and mix up the two.
    QCoro::Task<MigrationExportResult> exporting =
        service->exportPackage(active, target, moods, tags, trashed);
    co_return co_await std::move(exporting);
}

// One failingWith covers the whole of exportWholeDiary, so a failed read of the diary and a failed
// write of the package show the same export prefix.
QCoro::Task<void> runExportPackage(CliContext& context) {
    const AppStrings strings = context.strings;
    const QString target = QFileInfo(context.arguments.positionals.at(0)).absoluteFilePath();
    QCoro::Task<MigrationExportResult> exporting =
        failingWith(exportWholeDiary(context, target),
                    [strings](const QString& e) { return strings.migrationExportFailed(e); });
    const MigrationExportResult result = co_await std::move(exporting);
    context.print(result.path);
}

// Every entry an import would replace, the trashed ones included.
QCoro::Task<int> localEntryCount(CliContext& context) {
    auto repository = context.container.read(diaryRepositoryProvider);
    QCoro::Task<QList<DiaryEntry>> listingActive = repository->listEntries();
    const QList<DiaryEntry> active = co_await std::move(listingActive);
    QCoro::Task<QList<DiaryEntry>> listingTrashed = repository->listTrashedEntries();
    const QList<DiaryEntry> trashed = co_await std::move(listingTrashed);
    co_return static_cast<int>(active.size() + trashed.size());
}

QCoro::Task<void> runImportPackage(CliContext& context) {
    const AppStrings strings = context.strings;
    // Shared by the count and the import, so a diary that cannot be counted is also reported as a
    // failed import.
    const auto importFailed = [strings](const QString& e) {
        return strings.migrationImportFailed(e);
    };
    if (!context.arguments.has(QStringLiteral("--yes"))) {
        // The import replaces the whole diary, so a script has to say so.
        QCoro::Task<int> counting = failingWith(localEntryCount(context), importFailed);
        const int count = co_await std::move(counting);
        // This branch always ends in an exception, so the code below runs only with --yes. With 10
        // active and 2 trashed entries the message is given the count 12. As a CliFailure it ends
        // with status 1, not the status 2 of wrong usage.
        throw CliFailure(context.texts.importNeedsConfirmation(count));
    }
    const QString folder = QFileInfo(context.arguments.positionals.at(0)).absoluteFilePath();
    QCoro::Task<MigrationImportResult> importing =
        failingWith(importMigrationPackage(context.container, folder), importFailed);
    const MigrationImportResult result = co_await std::move(importing);
    // The output is the bare number of entries the import reports.
    context.print(QString::number(result.entryCount));
}

// --- trash and restore ------------------------------------------------------

QCoro::Task<void> moveToTrash(CliContext& context, QString id) {
    // Looks through the active entries alone, so an id that is already in the trash is refused as
    // not active. A load error is left to the wrapper in runTrash.
    QCoro::Task<QList<DiaryEntry>> listing = activeEntries(context);
    const QList<DiaryEntry> active = co_await std::move(listing);
    const std::optional<DiaryEntry> entry = withId(active, id);
    // The prefix is added by hand because failingWith passes a CliFailure on unchanged; without it
    // this message would lack the words that the other trash failures start with.
    if (!entry)
        throw CliFailure(context.strings.deleteEntryFailed(context.texts.noActiveEntry(id)));
    auto controller = context.container.read(diaryControllerProvider);
    QCoro::Task<void> moving = controller->moveEntryToTrash(*entry);
    co_await std::move(moving);
}

// Prints nothing on success; the exit status is the answer.
QCoro::Task<void> runTrash(CliContext& context) {
    const AppStrings strings = context.strings;
    QCoro::Task<void> moving =
        failingWith(moveToTrash(context, context.arguments.positionals.at(0)),
                    [strings](const QString& e) { return strings.deleteEntryFailed(e); });
    co_await std::move(moving);
}

QCoro::Task<void> restoreFromTrash(CliContext& context, QString id) {
    QCoro::Task<QList<DiaryEntry>> listing = trashedEntries(context);
    const QList<DiaryEntry> trashed = co_await std::move(listing);
    const std::optional<DiaryEntry> entry = withId(trashed, id);
    // Mirrors moveToTrash: the lookup covers the trash alone, and the prefix is put on here since
    // failingWith leaves a CliFailure as it is.
    if (!entry) throw CliFailure(context.strings.restoreFailed(context.texts.noTrashedEntry(id)));
    auto controller = context.container.read(trashDiaryControllerProvider);
    // The controller restores a list, so the single entry is passed as a list of one.
    QCoro::Task<void> restoring = controller->restoreEntries({*entry});
    co_await std::move(restoring);
}

QCoro::Task<void> runRestore(CliContext& context) {
    const AppStrings strings = context.strings;
    QCoro::Task<void> restoring =
        failingWith(restoreFromTrash(context, context.arguments.positionals.at(0)),
                    [strings](const QString& e) { return strings.restoreFailed(e); });
    co_await std::move(restoring);
}

// --- analyze ----------------------------------------------------------------

// A visibility switch as the editor reads it: on while it has no value.
template <class Controller>
QCoro::Task<bool> switchValue(CliContext& context, const Provider<Controller>& provider) {
    try {
        auto controller = context.container.read(provider);
        co_return co_await controller->future();
    } catch (...) {
        // Catches whatever is thrown, so an unreadable preference turns the section on and does
        // not fail the analysis.
        co_return true;
    }
}

QCoro::Task<void> storeAnalysis(CliContext& context, DiaryEntry entry,
                                DiaryEntryAiAnalysis analysis) {
    // The two branches save in different ways: a trashed entry goes straight to the repository
    // with one field replaced, an active one through the controller.
    if (entry.isTrashed()) {
        // A trashed entry keeps its place in the trash; only its analysis changes.
        auto repository = context.container.read(diaryRepositoryProvider);
        // copyWith is given the entry's own media and names just aiAnalysis, so the remaining
        // fields, the trashed state among them, carry over.
        QCoro::Task<void> saving =
            repository->saveEntry(entry.copyWith(entry.media, {.aiAnalysis = analysis}));
        co_await std::move(saving);
        co_return;
    }
    auto controller = context.container.read(diaryControllerProvider);
    QCoro::Task<DiaryEntry> updating =
        controller->updateEntry(entry, entry.title, entry.content, entry.mood, entry.location,
                                entry.tags, entry.media, analysis);
    co_await std::move(updating);
}

// Accepts active and trashed entries, reads the two visibility switches to decide which optional
// parts to ask for, then calls the AI service. Storing is optional, and the analysis is printed in
// both cases.
QCoro::Task<void> runAnalyze(CliContext& context) {
    QCoro::Task<DiaryEntry> finding = anyEntry(context, context.arguments.positionals.at(0));
    const DiaryEntry entry = co_await std::move(finding);
    QCoro::Task<bool> emotional =
        switchValue(context, emotionalCompanionVisibilityControllerProvider);
    const bool includeEmotionalSupport = co_await std::move(emotional);
    QCoro::Task<bool> question =
        switchValue(context, problemSuggestionVisibilityControllerProvider);
    const bool includeQuestionSuggestion = co_await std::move(question);
    auto service = context.container.read(diaryAiServiceProvider);
    QCoro::Task<DiaryAiResult> analysing = service->analyzeEntry(
        entry, includeEmotionalSupport, includeQuestionSuggestion, context.strings.isChinese());
    const DiaryAiResult result = co_await std::move(analysing);
    // The service reports failure in its result, so the text is made from that and not by
    // failingWith. Both parts are tested because the next statement dereferences the analysis.
    if (!result.success || !result.analysis)
        throw CliFailure(diaryAiFailureMessage(context.strings, result));
    // The time is set once, so the stored analysis and the printed one carry the same moment.
    const DiaryEntryAiAnalysis analysis = result.analysis->copyWith(QDateTime::currentDateTime());
    // The writes function of this command in the table tests the same flag. The two must stay in
    // step, or a call could change the diary while being counted as a reading one.
    if (context.arguments.has(QStringLiteral("--save"))) {
        const AppStrings strings = context.strings;
        QCoro::Task<void> storing =
            failingWith(storeAnalysis(context, entry, analysis),
                        [strings](const QString& e) { return strings.entrySaveFailed(e); });
        co_await std::move(storing);
    }
    // Printing comes after storing, so a failed save leaves no JSON on standard output.
    printJson(context, analysis.toJson());
}

// --- search -----------------------------------------------------------------

QCoro::Task<void> runSearch(CliContext& context) {
    // Loads both lists whichever one is searched, because the index is synced over active and
    // trashed entries together. A failure to load either one therefore ends the search.
    const AppStrings strings = context.strings;
    const bool trash = context.arguments.has(QStringLiteral("--trash"));
    QCoro::Task<QList<DiaryEntry>> listing =
        failingWith(activeEntries(context),
                    [strings](const QString& e) { return strings.failedToLoadEntries(e); });
    const QList<DiaryEntry> active = co_await std::move(listing);
    QCoro::Task<QList<DiaryEntry>> trashListing =
        failingWith(trashedEntries(context),
                    [strings](const QString& e) { return strings.failedToLoadTrash(e); });
    const QList<DiaryEntry> trashed = co_await std::move(trashListing);
    // Both operands are const lists, so this binds to one of them without a copy, and that list
    // lives until the coroutine ends.
    const QList<DiaryEntry>& entries = trash ? trashed : active;
    // The index is brought up to date as the app would; one that cannot be
    // written now (the app may hold it) leaves the answer to the plain scan.
    auto index = std::make_shared<SearchIndex>(SearchIndex::defaultPath());
    try {
        auto syncing = syncSearchIndex(index, active + trashed);
        co_await std::move(syncing);
    } catch (const std::exception&) {
    }
    // The corpus must be built from the same list that the positions are looked up in below.
    auto corpus = std::make_shared<const SearchCorpus>(entries);
    // The words are joined with single spaces: search blue sky is parsed as the one text "blue
    // sky".
    const SearchQuery query = SearchQuery::parse(context.arguments.positionals.join(u' '));
    auto finding = findEntries(index, corpus, query, trash);
    const QList<int> positions = co_await std::move(finding);
    QList<DiaryEntry> found;
    // Each result is an index into entries, so the order that findEntries gives is the order
    // printed.
    for (int at : positions) found.append(entries[at]);
    if (context.arguments.has(QStringLiteral("--json"))) {
        printEntriesJson(context, found);
        co_return;
    }
    for (const DiaryEntry& entry : found) context.print(entryListLine(entry));
}

// --- on-this-day and stats --------------------------------------------------

QCoro::Task<QList<DiaryEntry>> entriesOrFailure(CliContext& context) {
    // Gives on-this-day and stats the active entries with one shared failure text; trashed entries
    // take no part in either.
    const AppStrings strings = context.strings;
    QCoro::Task<QList<DiaryEntry>> listing =
        failingWith(activeEntries(context),
                    [strings](const QString& e) { return strings.failedToLoadEntries(e); });
    co_return co_await std::move(listing);
}

QCoro::Task<void> runOnThisDay(CliContext& context) {
    QDate day = QDate::currentDate();
    if (const auto given = context.arguments.value(QStringLiteral("--date"))) {
        // A date that does not parse is wrong usage, and it is reported before the diary is
        // loaded.
        const std::optional<QDate> parsed = parseIsoDay(*given);
        if (!parsed) throw CliUsageError(context.texts.badDate(*given));
        day = *parsed;
    }
    QCoro::Task<QList<DiaryEntry>> listing = entriesOrFailure(context);
    const QList<DiaryEntry> all = co_await std::move(listing);
    const QList<DiaryEntry> entries = onThisDayEntries(all, day);
    if (context.arguments.has(QStringLiteral("--json"))) {
        printEntriesJson(context, entries);
        co_return;
    }
    for (const DiaryEntry& entry : entries) context.print(entryListLine(entry));
}

QCoro::Task<void> runStats(CliContext& context) {
    // Today is read once, so the default year and the day passed to computeLookBackYear agree even
    // if midnight passes during the load.
    const QDate today = QDate::currentDate();
    int year = today.year();
    if (const auto given = context.arguments.value(QStringLiteral("--year"))) {
        bool ok = false;
        year = given->toInt(&ok);
        // The length is tested besides the number: 24 parses but has two characters and is
        // refused, while 0000 has four but falls to the lower bound of 1.
        if (!ok || given->size() != 4 || year < 1)
            throw CliUsageError(context.texts.badYear(*given));
    }
    QCoro::Task<QList<DiaryEntry>> listing = entriesOrFailure(context);
    const QList<DiaryEntry> entries = co_await std::move(listing);
    QCoro::Task<QList<DiaryMood>> moods = moodLibrary(context);
    const QList<DiaryMood> library = co_await std::move(moods);
    const LookBackYear stats = computeLookBackYear(entries, year, today);
    if (context.arguments.has(QStringLiteral("--json"))) {
        printJson(context, lookBackYearToJson(stats, library));
        co_return;
    }
    // The library goes along with the figures in both output forms; the plain lines also need the
    // language.
    for (const QString& line : lookBackYearLines(stats, library, context.strings.isChinese()))
        context.print(line);
}

}  // namespace

const QList<CliCommand>& cliCommands() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Rows are filled by position in the order of CliCommand's fields: name, minimum,
    // maximum, flags, value options, writes, run. A new command that changes the diary must answer
    // true in writes, since that is what ties it to the data folder's lock.
    static const QList<CliCommand> commands = {
        {QStringLiteral("list"),
         0,
         0,
         {QStringLiteral("--trash"), QStringLiteral("--json")},
         {},
         never,
         runList},
        {QStringLiteral("show"), 1, 1, {QStringLiteral("--json")}, {}, never, runShow},
        {QStringLiteral("add"),
         0,
         0,
         {},
         {QStringLiteral("--title"), QStringLiteral("--content"), QStringLiteral("--mood"),
          QStringLiteral("--tag"), QStringLiteral("--location"), QStringLiteral("--image")},
         always,
         runAdd},
        {QStringLiteral("export-entry"), 2, 2, {}, {}, never, runExportEntry},
        {QStringLiteral("export-package"), 1, 1, {}, {}, never, runExportPackage},
        {QStringLiteral("import-package"),
         1,
         1,
         {QStringLiteral("--yes")},
         {},
         always,
         runImportPackage},
        {QStringLiteral("trash"), 1, 1, {}, {}, always, runTrash},
        {QStringLiteral("restore"), 1, 1, {}, {}, always, runRestore},
        {QStringLiteral("analyze"),
         1,
         1,
         {QStringLiteral("--save")},
         {},
         [](const CliArguments& arguments) { return arguments.has(QStringLiteral("--save")); },
         runAnalyze},
        // Every word after the command is part of the query.
        {QStringLiteral("search"),
         1,
         64,
         {QStringLiteral("--trash"), QStringLiteral("--json")},
         {},
         never,
         runSearch},
        {QStringLiteral("on-this-day"),
         0,
         0,
         {QStringLiteral("--json")},
         {QStringLiteral("--date")},
         never,
         runOnThisDay},
        {QStringLiteral("stats"),
         0,
         0,
         {QStringLiteral("--json")},
         {QStringLiteral("--year")},
         never,
         runStats},
    };
    return commands;
}

}  // namespace velmora::cli
