#pragma once

#include "core/domain/diary_entry.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace velmora {

class DiaryController;

// What a save hands to the controller, and the signature of exactly that.
struct EditorSaveRequest {
    QString title, content, location;  // as typed; the repository trims them
    DiaryMood mood;
    QStringList tags;
    QList<DiaryMedia> media;
    std::optional<DiaryEntryAiAnalysis> aiAnalysis;
    QString signature;
};

// The state of one editor page without its widgets: the draft, the entry it
// edits, the busy flags, and the rules that decide what is unsaved, which tag
// is a duplicate and which mood a save stores. Every change emits changed(),
// so each part of the page redraws from here.
class EditorDraft : public QObject {
    Q_OBJECT
public:
    // Opens the handed entry, or an empty new draft created at now.
    explicit EditorDraft(std::optional<DiaryEntry> entry,
                         QDateTime now = QDateTime::currentDateTime(), QObject* parent = nullptr);

    // --- the draft ---
    const QString& title() const { return m_title; }
    const QString& content() const { return m_content; }
    const QString& location() const { return m_location; }
    const QString& moodId() const { return m_moodId; }
    const QStringList& tags() const { return m_tags; }
    const QList<DiaryMedia>& media() const { return m_media; }
    const std::optional<DiaryEntryAiAnalysis>& aiAnalysis() const { return m_aiAnalysis; }
    // The analysis worth showing: present and not empty.
    std::optional<DiaryEntryAiAnalysis> shownAnalysis() const;
    const QDateTime& createdAt() const { return m_createdAt; }
    const std::optional<DiaryEntry>& entry() const { return m_entry; }
    bool isEditing() const { return m_entry.has_value(); }

    void setTitle(const QString& text);
    void setContent(const QString& text);
    void setLocation(const QString& text);
    void setMoodId(const QString& id);
    void appendMedia(const QList<DiaryMedia>& media);
    void removeMedia(const QString& mediaId);
    void setAiAnalysis(std::optional<DiaryEntryAiAnalysis> analysis);

    // --- tags ---
    // Trimmed; nothing when blank; "#" put in front unless already there.
    static std::optional<QString> normalizeTag(const QString& text);
    // Adds the normalised input unless it is there already ignoring case;
    // true when something was added. The caller clears the input either way.
    bool createTagFromInput(const QString& input);
    bool hasTag(const QString& tag) const;
    // Removes every spelling of a present tag, or appends it as given.
    void toggleTag(const QString& tag);
    void removeTagAt(int index);
    // The suggestions trimmed, blanks dropped, "#" put in front, duplicates
    // ignoring case dropped (first spelling kept).
    static QStringList normalizedAiTags(const QStringList& suggested);
    static bool isAiSectionTextEmpty(const std::optional<QString>& text);

    // --- mood ---
    // The library's mood with the draft's id, else the built-in one, else the
    // fallback mood.
    DiaryMood resolveMood(const QList<DiaryMood>& library) const;

    // --- unsaved changes ---
    QString currentSignature() const;
    bool hasUnsavedChanges() const { return currentSignature() != m_lastSavedSignature; }
    // A running recording is work that leaving would lose, too.
    bool needsLeaveQuestion() const { return hasUnsavedChanges() || m_recording; }

    // --- whole entries ---
    // The draft as an entry (export, analysis); a new draft gets a fresh id
    // each time.
    DiaryEntry buildDraftEntry(const QList<DiaryMood>& library) const;
    // The stored entry carrying the draft's edits into the trash; an empty
    // title keeps the stored one. Only while editing.
    DiaryEntry entryForTrash(const QList<DiaryMood>& library) const;
    EditorSaveRequest saveRequest(const QList<DiaryMood>& library) const;

    // --- operations with the controller ---
    // Adds or updates; on success the draft edits the stored entry and the
    // request's signature counts as saved. Rethrows the controller's error;
    // the draft stays as it was then.
    QCoro::Task<DiaryEntry> save(DiaryController& controller, QList<DiaryMood> library);
    QCoro::Task<void> moveToTrash(DiaryController& controller, QList<DiaryMood> library);
    // The same, with a controller and mood library that may come later (the
    // data layer can be busy): the draft counts as saving or deleting while it
    // waits, so the write can't start twice, and is read once they are there.
    struct WriteTarget {
        std::shared_ptr<DiaryController> controller;
        QList<DiaryMood> library;
    };
    QCoro::Task<DiaryEntry> save(QCoro::Task<WriteTarget> target);
    QCoro::Task<void> moveToTrash(QCoro::Task<WriteTarget> target);

    // --- busy flags ---
    bool isSaving() const { return m_saving; }
    bool isDeleting() const { return m_deleting; }
    bool isExporting() const { return m_exporting; }
    bool isRecording() const { return m_recording; }
    bool isAnalyzingAi() const { return m_analyzingAi; }
    bool isLocating() const { return m_locating; }
    bool showAiResult() const { return m_showAiResult; }
    bool leaveConfirmed() const { return m_leaveConfirmed; }
    const std::optional<QDateTime>& recordingStartedAt() const { return m_recordingStartedAt; }
    // Save, export, trash and the analyse button wait for these.
    bool isBlockingWrites() const { return m_saving || m_deleting || m_exporting; }

    void setExporting(bool on);
    void setRecording(bool on, std::optional<QDateTime> startedAt = std::nullopt);
    void setAnalyzingAi(bool on);
    void setLocating(bool on);
    void setShowAiResult(bool on);
    void setLeaveConfirmed() { m_leaveConfirmed = true; }

Q_SIGNALS:
    void changed();
    // After every save, successful or not.
    void saveFinished();

private:
    void setFlag(bool& flag, bool on);

    QString m_title, m_content, m_location;
    QString m_moodId;
    QList<DiaryMedia> m_media;
    QStringList m_tags;
    std::optional<DiaryEntry> m_entry;
    std::optional<DiaryEntryAiAnalysis> m_aiAnalysis;
    QDateTime m_createdAt;
    QString m_lastSavedSignature;
    std::optional<QDateTime> m_recordingStartedAt;
    bool m_saving = false, m_deleting = false, m_exporting = false, m_recording = false,
         m_analyzingAi = false, m_locating = false, m_showAiResult = false,
         m_leaveConfirmed = false;
};

}  // namespace velmora
