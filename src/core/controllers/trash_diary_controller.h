#pragma once

#include "core/container/state_holder.h"
#include "core/domain/diary_entry.h"

#include <QList>
#include <QPointer>

namespace velmora {

class AppContainer;

// The list of trashed entries, latest trashed first.
class TrashDiaryController : public AsyncNotifier<QList<DiaryEntry>> {
public:
    explicit TrashDiaryController(AppContainer& container);

    // Each entry's files go back to the live folders under new names. Entries
    // restored before a failure stay restored.
    QCoro::Task<void> restoreEntries(QList<DiaryEntry> entries);
    // Deletes the entries and their files for good. An empty list does nothing.
    QCoro::Task<void> clearTrash(QList<DiaryEntry> entries);

protected:
    QCoro::Task<QList<DiaryEntry>> build() override;

private:
    QPointer<AppContainer> m_container;
};

}  // namespace velmora
