#pragma once

#include "core/migration/migration_files.h"
#include "core/recovery/stopped_for_test.h"

#include <QString>

#include <functional>

namespace velmora {

// An import builds the new diary in a folder beside the live one, inside the
// data folder (so that every move is a rename on one disk), then swaps the
// folders by renames. A marker written before the first rename and removed
// after the last makes the swap one step: whatever stops the process, the
// next start (recoverInterruptedImport) either finishes it or throws the
// unfinished new data away. The lock file and settings are never moved.
struct ImportSwapFolders {
    QString root;
    QString staging;  // root + "/import_new": the new db and user_data
    QString retired;  // root + "/import_old": the live folders once swapped out
    QString marker;   // root + "/import_swap.marker"

    static ImportSwapFolders at(const QString& root);
};

// The moments an import passes through, in order; tests stop an import at
// each of them to stand for a kill.
enum class ImportStep {
    stagingCreated,
    mediaStaged,
    databaseStaged,
    markerWritten,
    databaseRetired,
    databaseSwapped,
    mediaRetired,
    mediaSwapped,
    markerRemoved,
    // After the import has returned: the replaced diary is being removed.
    leftoversRemoving,
};
inline constexpr int kImportStepCount = 10;
const char* importStepName(ImportStep step);

using ImportStepHook = std::function<void(ImportStep)>;
// For tests; an empty hook removes it. Besides the hook, the environment
// variable VELMORA_TEST_KILL_IMPORT_AT=<step name> kills the process there.
void setImportStepHook(ImportStepHook hook);
void reachImportStep(ImportStep step);

// A fresh, empty staging folder with db and user_data in it.
void createStaging(const ImportSwapFolders& swap);
// Flushes every file and folder of the staged data to disk, so that what the
// marker promises survives a power loss.
void syncStaging(const ImportSwapFolders& swap);
// Writes the marker and swaps the staged folders in; the import is complete
// when this returns. Throws MigrationError before the marker is written; once
// it is, a failure leaves the rest to the next start. The replaced diary is
// left in retired.
void swapInStaging(const ImportSwapFolders& swap);
// Removes the staging folder and what was swapped out; failures are ignored.
void removeImportLeftovers(const ImportSwapFolders& swap);
// The same on a thread of its own, so that an import does not wait while the
// disk frees the old diary's space (on some disks far longer than the copy
// took). A process that ends first leaves the rest to the next start.
void removeImportLeftoversLater(const ImportSwapFolders& swap);
// Returns once no removal started by removeImportLeftoversLater is running.
// createStaging, removeImportLeftovers and recoverInterruptedImport wait so
// first: nothing else works on those folders meanwhile.
void waitForImportLeftovers();

enum class ImportRecovery { nothing, finished, rolledBack };
// At start-up, before anything opens the database.
ImportRecovery recoverInterruptedImport(const QString& root);

}  // namespace velmora
