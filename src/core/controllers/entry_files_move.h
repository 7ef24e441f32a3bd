#pragma once

#include "core/domain/diary_entry.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace velmora {

class DiaryRepository;
class LocalStorageService;

// Where an entry's files go; the row then says trashed or active to match.
enum class EntryFilesDestination { trash, live };

// An entry's row names the paths of its files, so the files move first and
// the row naming their new paths is written after. When the row is not
// written (the write fails, or beforeWrite throws to call it off) every file
// is moved back before the failure is raised; files that could not be moved
// back are named in the raised MediaMoveBackError. Gives the row as written.
QCoro::Task<DiaryEntry> moveEntryFiles(std::shared_ptr<LocalStorageService> storage,
                                       std::shared_ptr<DiaryRepository> repository,
                                       DiaryEntry entry, EntryFilesDestination destination,
                                       std::function<void()> beforeWrite = {});

}  // namespace velmora
