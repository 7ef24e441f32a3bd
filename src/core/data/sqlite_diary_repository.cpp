/*
 * Turns repository calls into DiaryDatabase jobs and awaits their futures, so no SQL appears here.
 * Creating and updating pass the typed text through clean() first, then write the finished record
 * and return the same value they wrote. Every coroutine copies the shared database pointer into
 * its own frame before it suspends, so the database outlives the awaited job even when the
 * repository is destroyed meanwhile.
 */
#include "core/data/sqlite_diary_repository.h"

#include "core/platform/platform_services.h"
#include "core/data/diary_database.h"
#include "core/domain/tag_normalization.h"

#include <qcoro/qcorofuture.h>

namespace velmora {
namespace {

// The typed fields after clean(); an unset location means the entry has none.
struct CleanInput {
    QString title;
    QString content;
    std::optional<QString> location;
    QStringList tags;
};

// A blank title gets the untitled text, while blank content stays an empty string. A blank
// location becomes absent: " Paris " is kept as "Paris", "  " as no location at all.
CleanInput clean(const QString& title, const QString& content, const std::optional<QString>& location,
                 const QStringList& tags) {
    CleanInput input;
    input.title = title.trimmed();
    if (input.title.isEmpty()) input.title = SqliteDiaryRepository::untitledTitle();
    input.content = content.trimmed();
    if (location) {
        const QString place = location->trimmed();
        if (!place.isEmpty()) input.location = place;
    }
    input.tags = normalizeTags(tags);
    return input;
}

}  // namespace

// The database must not be null, as the methods use it unchecked. The generator is not owned:
// whoever passes one keeps it alive while entries are created.
SqliteDiaryRepository::SqliteDiaryRepository(std::shared_ptr<DiaryDatabase> database, UuidGenerator* uuid)
    : m_database(std::move(database)), m_uuid(uuid) {}

// This text is stored as the title itself, so a blank title cannot later be told from one typed in
// these words.
QString SqliteDiaryRepository::untitledTitle() { return QStringLiteral("Untitled entry"); }

QCoro::Task<QList<DiaryEntry>> SqliteDiaryRepository::listEntries() {
    auto database = m_database;
    co_return co_await database->listEntries();
}

QCoro::Task<QList<DiaryEntry>> SqliteDiaryRepository::listTrashedEntries() {
    auto database = m_database;
    co_return co_await database->listTrashedEntries();
}

QCoro::Task<DiaryEntry> SqliteDiaryRepository::createEntry(QString title, QString content, DiaryMood mood,
                                                          std::optional<QString> location, QStringList tags,
                                                          QList<DiaryMedia> media,
                                                          std::optional<DiaryEntryAiAnalysis> aiAnalysis) {
    auto database = m_database;
    UuidGenerator& uuid = m_uuid ? *m_uuid : PlatformServices::uuid();
    DiaryEntry entry;
    entry.id = uuid.v4();
    const CleanInput input = clean(title, content, location, tags);
    entry.title = input.title;
    entry.content = input.content;
    entry.mood = std::move(mood);
    // trashedAt is left unset, so a new entry starts outside the trash.
    entry.createdAt = QDateTime::currentDateTime();
    entry.location = input.location;
    entry.tags = input.tags;
    entry.media = std::move(media);
    entry.aiAnalysis = std::move(aiAnalysis);
    // From here on only locals are used, because the repository may be gone when the coroutine
    // resumes.
    co_await database->insertEntry(entry);
    co_return entry;
}

QCoro::Task<DiaryEntry> SqliteDiaryRepository::updateEntry(DiaryEntry existing, QString title, QString content,
                                                          DiaryMood mood, std::optional<QString> location,
                                                          QStringList tags, QList<DiaryMedia> media,
                                                          std::optional<DiaryEntryAiAnalysis> aiAnalysis) {
    auto database = m_database;
    const CleanInput input = clean(title, content, location, tags);
    // trashedAt is not named in the changes, so the entry keeps its place in or out of the trash.
    // Location and analysis are wrapped in Field because an absent one must clear the old value,
    // not keep it.
    const DiaryEntry updated = existing.copyWith(std::move(media),
                                                 {.title = input.title,
                                                  .content = input.content,
                                                  .mood = std::move(mood),
                                                  .location = Field<QString>::fromOptional(input.location),
                                                  .tags = input.tags,
                                                  .aiAnalysis = Field<DiaryEntryAiAnalysis>::fromOptional(
                                                      std::move(aiAnalysis))});
    co_await database->updateEntry(updated);
    co_return updated;
}

// The record goes in whole, with its own trashedAt, for which updateEntry above takes no new
// value.
QCoro::Task<void> SqliteDiaryRepository::saveEntry(DiaryEntry entry) {
    auto database = m_database;
    co_await database->updateEntry(entry);
}

// Taking the id by value puts it in the coroutine frame; a reference could dangle once the caller
// moves on.
QCoro::Task<void> SqliteDiaryRepository::deleteEntry(QString id) {
    auto database = m_database;
    co_await database->deleteEntry(id);
}

// The mood and tag library calls only forward: a mood is saved as given, without the trimming an
// entry gets.
QCoro::Task<QList<DiaryMood>> SqliteDiaryRepository::listMoodLibrary() {
    auto database = m_database;
    co_return co_await database->listMoodLibrary();
}

QCoro::Task<void> SqliteDiaryRepository::saveMood(DiaryMood mood) {
    auto database = m_database;
    co_await database->saveMood(mood);
}

QCoro::Task<void> SqliteDiaryRepository::resetMoodLibraryToDefaults() {
    auto database = m_database;
    co_await database->resetMoodLibraryToDefaults();
}

QCoro::Task<QStringList> SqliteDiaryRepository::listTagLibrary() {
    auto database = m_database;
    co_return co_await database->listTagLibrary();
}

}  // namespace velmora
