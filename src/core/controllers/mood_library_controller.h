#pragma once

#include "core/container/state_holder.h"
#include "core/domain/diary_mood.h"

#include <QList>
#include <QPointer>

#include <memory>

namespace velmora {

class AppContainer;
class DiaryRepository;

// The mood library in library order. Entries carry mood records, so every
// change here makes the entry lists reload.
class MoodLibraryController : public AsyncNotifier<QList<DiaryMood>> {
public:
    explicit MoodLibraryController(AppContainer& container);

    QCoro::Task<void> saveMood(DiaryMood mood);
    // A new user mood at the end of the library; gives the mood as stored.
    QCoro::Task<DiaryMood> createMood(QString emoji, QString label);
    QCoro::Task<void> resetToDefaults();

protected:
    QCoro::Task<QList<DiaryMood>> build() override;

private:
    QCoro::Task<void> afterChange(std::shared_ptr<DiaryRepository> repository,
                                  QCoro::Task<void> write);

    QPointer<AppContainer> m_container;
};

}  // namespace velmora
