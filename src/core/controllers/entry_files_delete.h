#pragma once

#include "core/domain/diary_entry.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace velmora {

class DiaryRepository;
class LocalStorageService;

// Deletes an entry for good: the row first, then its files, so that no row
// ever names a file that is gone. A record of the files is written before the
// row goes and removed after the files: a process stopped in between, or
// files that could not be deleted, are finished by the next start.
// afterRowDeleted is for tests (a throw of StoppedForTest stands for a kill).
QCoro::Task<void> deleteEntryAndFiles(std::shared_ptr<LocalStorageService> storage,
                                      std::shared_ptr<DiaryRepository> repository, DiaryEntry entry,
                                      std::function<void()> afterRowDeleted = {});

}  // namespace velmora
