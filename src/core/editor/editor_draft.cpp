/*
 * Holds the editor's working copy of an entry and turns it into entries, save requests and
 * controller calls. Setters change the members and emit changed(); a signature of the whole draft,
 * compared with the one last saved, tells whether work is unsaved. The write operations are
 * coroutines that take what they need from the draft before the controller call, then reach it
 * only through a QPointer, because the page may be closed while they wait. Each has a variant that
 * first waits for its controller and then runs the direct one.
 */
#include "core/editor/editor_draft.h"

#include "core/controllers/diary_controller.h"
#include "core/domain/diary_time.h"
#include "core/domain/media_type.h"

#include <nlohmann/json.hpp>

#include <QPointer>
#include <QUuid>

#include <stdexcept>

namespace velmora {

namespace {

using Json = nlohmann::ordered_json;

// toStdString() encodes as UTF-8, which nlohmann::json expects and fromStdString() reads back in
// currentSignature().
Json text(const QString& value) {
    return value.toStdString();
}

std::optional<QString> optionalTrimmed(const QString& value) {
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

// The editor's own starting and fallback mood, not the library's neutral one.
const QString& calmMoodId() {
    static const QString id = QStringLiteral("calm");
    return id;
}

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}  // namespace

// The mood id is copied as it stands, even if no library holds it any more; resolveMood() deals
// with that later. A stored analysis starts out visible.
EditorDraft::EditorDraft(std::optional<DiaryEntry> entry, QDateTime now, QObject* parent)
    : QObject(parent), m_moodId(calmMoodId()), m_entry(std::move(entry)) {
    m_createdAt = m_entry ? m_entry->createdAt : now;
    if (m_entry) {
        m_title = m_entry->title;
        m_content = m_entry->content;
        m_location = m_entry->location.value_or(QString());
        m_moodId = m_entry->mood.id;
        m_media = m_entry->media;
        m_tags = m_entry->tags;
        m_aiAnalysis = m_entry->aiAnalysis;
        m_showAiResult = m_aiAnalysis.has_value();
    }
    // Must come after all fields are filled: a draft just opened then matches its own signature
    // and has no unsaved changes.
    m_lastSavedSignature = currentSignature();
}

std::optional<DiaryEntryAiAnalysis> EditorDraft::shownAnalysis() const {
    // An empty analysis is only hidden here; it stays in the draft and still goes into the
    // signature and the save.
    if (m_aiAnalysis && !m_aiAnalysis->isEmpty()) return m_aiAnalysis;
    return std::nullopt;
}

void EditorDraft::setTitle(const QString& text) {
    // An equal text emits nothing, so a widget that writes its text back while handling changed()
    // does not start a loop. The next three setters do the same.
    if (text == m_title) return;
    m_title = text;
    Q_EMIT changed();
}

void EditorDraft::setContent(const QString& text) {
    if (text == m_content) return;
    m_content = text;
    Q_EMIT changed();
}

void EditorDraft::setLocation(const QString& text) {
    if (text == m_location) return;
    m_location = text;
    Q_EMIT changed();
}

void EditorDraft::setMoodId(const QString& id) {
    if (id == m_moodId) return;
    m_moodId = id;
    Q_EMIT changed();
}

void EditorDraft::appendMedia(const QList<DiaryMedia>& media) {
    if (media.isEmpty()) return;
    m_media.append(media);
    Q_EMIT changed();
}

void EditorDraft::removeMedia(const QString& mediaId) {
    const auto removed = m_media.removeIf([&](const DiaryMedia& m) { return m.id == mediaId; });
    if (removed > 0) Q_EMIT changed();
}

void EditorDraft::setAiAnalysis(std::optional<DiaryEntryAiAnalysis> analysis) {
    // Not compared with the old value, so setting an equal analysis emits changed() too.
    m_aiAnalysis = std::move(analysis);
    Q_EMIT changed();
}

std::optional<QString> EditorDraft::normalizeTag(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    if (trimmed.startsWith(QLatin1Char('#'))) return trimmed;
    return QStringLiteral("#") + trimmed;
}

bool EditorDraft::createTagFromInput(const QString& input) {
    const std::optional<QString> tag = normalizeTag(input);
    // A blank input and a tag already present both give false, and neither emits changed().
    if (!tag || hasTag(*tag)) return false;
    m_tags.append(*tag);
    Q_EMIT changed();
    return true;
}

bool EditorDraft::hasTag(const QString& tag) const {
    const QString wanted = tag.toLower();
    for (const QString& existing : m_tags) {
        if (existing.toLower() == wanted) return true;
    }
    return false;
}

void EditorDraft::toggleTag(const QString& tag) {
    if (hasTag(tag)) {
        const QString wanted = tag.toLower();
        // An opened entry may hold both "#Work" and "#work", as its tags are taken over unchecked;
        // toggling either spelling removes both.
        m_tags.removeIf([&](const QString& existing) { return existing.toLower() == wanted; });
    } else {
        m_tags.append(tag);
    }
    Q_EMIT changed();
}

void EditorDraft::removeTagAt(int index) {
    if (index < 0 || index >= m_tags.size()) return;
    m_tags.removeAt(index);
    Q_EMIT changed();
}

QStringList EditorDraft::normalizedAiTags(const QStringList& suggested) {
    QStringList kept;
    QStringList lowered;
    for (const QString& raw : suggested) {
        const std::optional<QString> tag = normalizeTag(raw);
        // Compared after normalising: "Travel", "#travel" and " " give just "#Travel".
        if (!tag || lowered.contains(tag->toLower())) continue;
        kept.append(*tag);
        lowered.append(tag->toLower());
    }
    return kept;
}

bool EditorDraft::isAiSectionTextEmpty(const std::optional<QString>& text) {
    return !text || text->trimmed().isEmpty();
}

// Matches by id, the library first, so that a user's edited emoji or label wins over the built-in
// mood of the same id.
DiaryMood EditorDraft::resolveMood(const QList<DiaryMood>& library) const {
    for (const DiaryMood& mood : library) {
        if (mood.id == m_moodId) return mood;
    }
    if (auto builtIn = DiaryMood::byId(m_moodId)) return *builtIn;
    // Dereferenced without a check, which relies on "calm" staying in DiaryMood::defaults().
    return *DiaryMood::byId(calmMoodId());
}

// The JSON keeps insertion order, so equal drafts give equal strings. Outer blanks in the three
// texts do not count: "Trip" and "Trip " sign alike. Tags and media count with their order, so
// swapping two tags is an unsaved change. A field added to the draft has to be added here as well,
// or edits to it go unnoticed.
QString EditorDraft::currentSignature() const {
    Json signature = Json::object();
    signature["title"] = text(m_title.trimmed());
    signature["content"] = text(m_content.trimmed());
    signature["location"] = text(m_location.trimmed());
    signature["mood_id"] = text(m_moodId);
    Json tags = Json::array();
    for (const QString& tag : m_tags) tags.push_back(text(tag));
    signature["tags"] = tags;
    Json media = Json::array();
    for (const DiaryMedia& item : m_media) media.push_back(diaryMediaToJson(item));
    signature["media"] = media;
    signature["ai_analysis"] = m_aiAnalysis ? m_aiAnalysis->toJson() : Json(nullptr);
    return QString::fromStdString(signature.dump());
}

DiaryEntry EditorDraft::buildDraftEntry(const QList<DiaryMood>& library) const {
    DiaryEntry entry;
    entry.id = m_entry ? m_entry->id : newId();
    entry.title = m_title.trimmed();
    entry.content = m_content.trimmed();
    entry.mood = resolveMood(library);
    entry.createdAt = m_createdAt;
    entry.location = optionalTrimmed(m_location);
    // Carried over so that an entry opened from the trash is still marked as trashed in the
    // result.
    entry.trashedAt = m_entry ? m_entry->trashedAt : std::nullopt;
    entry.tags = m_tags;
    entry.media = m_media;
    entry.aiAnalysis = m_aiAnalysis;
    return entry;
}

DiaryEntry EditorDraft::entryForTrash(const QList<DiaryMood>& library) const {
    // Requires isEditing(), and so does moveToTrash(), which calls this. Q_ASSERT checks it only
    // in debug builds.
    Q_ASSERT(m_entry);
    const DiaryEntry draft = buildDraftEntry(library);
    DiaryEntry::Changes changes;
    changes.title = draft.title.isEmpty() ? m_entry->title : draft.title;
    changes.content = draft.content;
    changes.mood = draft.mood;
    // fromOptional() turns a missing value into "clear", not "keep": a location emptied in the
    // editor is also removed from the stored entry. The analysis below works alike.
    changes.location = Field<QString>::fromOptional(draft.location);
    changes.tags = draft.tags;
    changes.aiAnalysis = Field<DiaryEntryAiAnalysis>::fromOptional(draft.aiAnalysis);
    return m_entry->copyWith(draft.media, changes);
}

EditorSaveRequest EditorDraft::saveRequest(const QList<DiaryMood>& library) const {
    // The fields and the signature are read in one go with no suspension between them, so they
    // describe the same state of the draft.
    return {m_title, m_content, m_location,   resolveMood(library),
            m_tags,  m_media,   m_aiAnalysis, currentSignature()};
}

QCoro::Task<DiaryEntry> EditorDraft::save(DiaryController& controller, QList<DiaryMood> library) {
    QPointer<EditorDraft> self(this);
    const EditorSaveRequest request = saveRequest(library);
    // Copies of the request and the entry live in the coroutine's frame, so they outlast the draft
    // if it is destroyed during the write.
    const std::optional<DiaryEntry> existing = m_entry;
    setFlag(m_saving, true);
    // Lowers the flag before the signal, so a slot on saveFinished() already sees isSaving() as
    // false. Does nothing once the draft is gone.
    const auto finish = [&self] {
        if (!self) return;
        self->setFlag(self->m_saving, false);
        Q_EMIT self->saveFinished();
    };
    try {
        const std::optional<QString> location =
            request.location.isEmpty() ? std::nullopt : std::optional<QString>(request.location);
        auto write =
            existing
                ? controller.updateEntry(*existing, request.title, request.content, request.mood,
                                         location, request.tags, request.media, request.aiAnalysis)
                : controller.addEntry(request.title, request.content, request.mood, location,
                                      request.tags, request.media, request.aiAnalysis);
        DiaryEntry stored = co_await std::move(write);
        if (self) {
            self->m_entry = stored;
            self->m_createdAt = stored.createdAt;
            // The signature of what was sent, not of the draft as it is now. If the title was "A"
            // when the save began and "AB" is typed while it runs, the draft still counts as
            // unsaved. Storing the entry makes the next save an update instead of a second add.
            self->m_lastSavedSignature = request.signature;
        }
        finish();
        co_return stored;
    } catch (...) {
        finish();
        throw;
    }
}

QCoro::Task<void> EditorDraft::moveToTrash(DiaryController& controller, QList<DiaryMood> library) {
    QPointer<EditorDraft> self(this);
    // Built before the first suspension, so later edits do not reach the trashed entry. Unlike
    // save(), success leaves m_entry and the saved signature unchanged.
    const DiaryEntry entry = entryForTrash(library);
    setFlag(m_deleting, true);
    try {
        auto move = controller.moveEntryToTrash(entry);
        co_await std::move(move);
    } catch (...) {
        if (self) self->setFlag(self->m_deleting, false);
        throw;
    }
    if (self) self->setFlag(self->m_deleting, false);
}

QCoro::Task<DiaryEntry> EditorDraft::save(QCoro::Task<WriteTarget> target) {
    QPointer<EditorDraft> self(this);
    setFlag(m_saving, true);
    WriteTarget ready;
    try {
        ready = co_await std::move(target);
        // Both checks throw into the catch below, which lowers the flag if the draft still exists
        // and passes the error on. Without the first, save() would be called on a destroyed
        // object.
        if (!self) throw std::runtime_error("The draft was closed.");
        if (!ready.controller) throw std::runtime_error("The diary is not open.");
    } catch (...) {
        if (self) {
            self->setFlag(self->m_saving, false);
            Q_EMIT self->saveFinished();
        }
        throw;
    }
    // From here the other save() lowers the flag and emits saveFinished(); its own raising of
    // m_saving changes nothing and emits nothing. The shared_ptr in ready stays in this frame and
    // keeps the controller alive until the write ends.
    auto write = save(*ready.controller, std::move(ready.library));
    co_return co_await std::move(write);
}

QCoro::Task<void> EditorDraft::moveToTrash(QCoro::Task<WriteTarget> target) {
    QPointer<EditorDraft> self(this);
    setFlag(m_deleting, true);
    WriteTarget ready;
    try {
        ready = co_await std::move(target);
        if (!self) throw std::runtime_error("The draft was closed.");
        if (!ready.controller) throw std::runtime_error("The diary is not open.");
    } catch (...) {
        if (self) self->setFlag(self->m_deleting, false);
        throw;
    }
    // As in save(), ready must outlive the awaited move, and the inner call lowers m_deleting.
    auto move = moveToTrash(*ready.controller, std::move(ready.library));
    co_await std::move(move);
}

// Takes the member itself by reference and emits only on a real change, so nested operations may
// raise the same flag twice.
void EditorDraft::setFlag(bool& flag, bool on) {
    if (flag == on) return;
    flag = on;
    Q_EMIT changed();
}

void EditorDraft::setExporting(bool on) {
    setFlag(m_exporting, on);
}

void EditorDraft::setRecording(bool on, std::optional<QDateTime> startedAt) {
    // Set before the flag, so that a slot on changed() finds the matching start time. Stopping
    // clears it, whatever was passed.
    m_recordingStartedAt = on ? startedAt : std::nullopt;
    setFlag(m_recording, on);
}

void EditorDraft::setAnalyzingAi(bool on) {
    setFlag(m_analyzingAi, on);
}
void EditorDraft::setLocating(bool on) {
    setFlag(m_locating, on);
}
void EditorDraft::setShowAiResult(bool on) {
    setFlag(m_showAiResult, on);
}

}  // namespace velmora
