#pragma once

#include "core/container/state_holder.h"
#include "core/domain/diary_entry.h"

#include <QList>
#include <QPointer>

#include <optional>

namespace velmora {

class AppContainer;

// The list of active entries, newest first. Writes go through here so the
// list, the files and the other holders stay in step.
class DiaryController : public AsyncNotifier<QList<DiaryEntry>> {
public:
    explicit DiaryController(AppContainer& container);

    // The list is updated in place, without a loading state.
    QCoro::Task<DiaryEntry> addEntry(QString title, QString content, DiaryMood mood,
                                     std::optional<QString> location, QStringList tags,
                                     QList<DiaryMedia> media,
                                     std::optional<DiaryEntryAiAnalysis> aiAnalysis);
    QCoro::Task<DiaryEntry> updateEntry(DiaryEntry existing, QString title, QString content,
                                        DiaryMood mood, std::optional<QString> location,
                                        QStringList tags, QList<DiaryMedia> media,
                                        std::optional<DiaryEntryAiAnalysis> aiAnalysis);
    // Moves the files first; if the row cannot be saved they are moved back.
    QCoro::Task<void> moveEntryToTrash(DiaryEntry entry);

protected:
    QCoro::Task<QList<DiaryEntry>> build() override;

private:
    template <class Write>
    QCoro::Task<DiaryEntry> putInPlace(Write write);

    QPointer<AppContainer> m_container;
};

}  // namespace velmora
