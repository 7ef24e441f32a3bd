#pragma once

#include "core/container/app_container.h"

namespace velmora {

class LocalStorageService;
class DiaryDatabase;
class DiaryRepository;

extern const Provider<LocalStorageService> localStorageServiceProvider;
// Disposal closes the database.
extern const Provider<DiaryDatabase> diaryDatabaseProvider;
// Watches the database: rebuilt when the database entry is.
extern const Provider<DiaryRepository> diaryRepositoryProvider;

}  // namespace velmora
