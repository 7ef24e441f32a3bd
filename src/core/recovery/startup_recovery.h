#pragma once

#include "core/migration/import_swap.h"

#include <QString>
#include <QStringList>

namespace velmora {

struct StartupRecoveryReport {
    ImportRecovery import = ImportRecovery::nothing;
    // Files put back where their entry's row says they are, after a process
    // stopped between moving them and writing the row.
    int filesMovedBack = 0;
    // Files of entries deleted for good whose deletion a stop interrupted.
    int filesDeleted = 0;
    // Files no entry refers to, as moved into the lost-and-found folder.
    QStringList lostAndFound;
    // What could not be checked or repaired; it is tried again next time.
    QStringList problems;

    bool changedAnything() const;
    // One line per finding, for the program's error output; empty when there
    // is nothing to say.
    QString summary() const;
};

// <root>/lost_and_found: files of the media folder that no entry refers to.
// Nothing in it is ever deleted by the program.
QString lostAndFoundFolder(const QString& root);

// Whether a start also looks through the whole media folder for files that
// no row refers to. A start that only reads needs the rows and the files to
// agree, not the strays gone; it leaves them to the next start that writes.
enum class StartupSweep { unreferencedFiles, none };

// Run by every start (the app and each command) while it holds the data
// folder's lock, before anything opens the database: finishes or rolls back
// an interrupted import, repairs interrupted moves and deletions of entry
// files, and (unless told not to) moves media files that no row refers to
// into lost and found. Never throws; what fails is in problems.
StartupRecoveryReport runStartupRecovery(const QString& root,
                                         StartupSweep sweep = StartupSweep::unreferencedFiles);

// The sweep of runStartupRecovery alone, for a start that runs it after
// runStartupRecovery(root, StartupSweep::none) and beside other work: the
// files that records still pending name stay where they are, and nothing is
// touched while an import's swap is unfinished. The caller keeps the lock, and
// the media folders closed to changes (MediaFolderGate), until it returns.
StartupRecoveryReport sweepUnreferencedFiles(const QString& root);

}  // namespace velmora
