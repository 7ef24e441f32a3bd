#pragma once

#include "core/domain/diary_entry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace velmora {

// How the state holders and the migration page reach the stored diary.
class DiaryRepository {
public:
    virtual ~DiaryRepository() = default;

    virtual QCoro::Task<QList<DiaryEntry>> listEntries() = 0;
    virtual QCoro::Task<QList<DiaryEntry>> listTrashedEntries() = 0;
    // Cleans the input, gives the entry its id and creation time, and stores it.
    virtual QCoro::Task<DiaryEntry> createEntry(QString title, QString content, DiaryMood mood,
                                                std::optional<QString> location, QStringList tags,
                                                QList<DiaryMedia> media,
                                                std::optional<DiaryEntryAiAnalysis> aiAnalysis) = 0;
    // Cleans the input and rewrites the entry; id, createdAt and trashedAt stay.
    virtual QCoro::Task<DiaryEntry> updateEntry(DiaryEntry existing, QString title, QString content,
                                                DiaryMood mood, std::optional<QString> location,
                                                QStringList tags, QList<DiaryMedia> media,
                                                std::optional<DiaryEntryAiAnalysis> aiAnalysis) = 0;
    // Stores the record as it is, without cleaning.
    virtual QCoro::Task<void> saveEntry(DiaryEntry entry) = 0;
    virtual QCoro::Task<void> deleteEntry(QString id) = 0;
    virtual QCoro::Task<QList<DiaryMood>> listMoodLibrary() = 0;
    virtual QCoro::Task<void> saveMood(DiaryMood mood) = 0;
    virtual QCoro::Task<void> resetMoodLibraryToDefaults() = 0;
    virtual QCoro::Task<QStringList> listTagLibrary() = 0;
};

}  // namespace velmora
