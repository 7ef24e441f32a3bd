#pragma once

#include "core/data/diary_repository.h"

#include <memory>

namespace velmora {

class DiaryDatabase;
class UuidGenerator;

// The repository over DiaryDatabase. It cleans what the user typed before
// anything is written and never touches files.
class SqliteDiaryRepository : public DiaryRepository {
public:
    // Without a generator, the platform's one is used.
    explicit SqliteDiaryRepository(std::shared_ptr<DiaryDatabase> database, UuidGenerator* uuid = nullptr);

    QCoro::Task<QList<DiaryEntry>> listEntries() override;
    QCoro::Task<QList<DiaryEntry>> listTrashedEntries() override;
    QCoro::Task<DiaryEntry> createEntry(QString title, QString content, DiaryMood mood,
                                        std::optional<QString> location, QStringList tags,
                                        QList<DiaryMedia> media,
                                        std::optional<DiaryEntryAiAnalysis> aiAnalysis) override;
    QCoro::Task<DiaryEntry> updateEntry(DiaryEntry existing, QString title, QString content, DiaryMood mood,
                                        std::optional<QString> location, QStringList tags,
                                        QList<DiaryMedia> media,
                                        std::optional<DiaryEntryAiAnalysis> aiAnalysis) override;
    QCoro::Task<void> saveEntry(DiaryEntry entry) override;
    QCoro::Task<void> deleteEntry(QString id) override;
    QCoro::Task<QList<DiaryMood>> listMoodLibrary() override;
    QCoro::Task<void> saveMood(DiaryMood mood) override;
    QCoro::Task<void> resetMoodLibraryToDefaults() override;
    QCoro::Task<QStringList> listTagLibrary() override;

    // The text a blank title is stored as, in both languages.
    static QString untitledTitle();

private:
    std::shared_ptr<DiaryDatabase> m_database;
    UuidGenerator* m_uuid;
};

}  // namespace velmora
