#pragma once

#include <QFuture>

namespace velmora::MediaFolderGate {

// The program's start looks through the media folders for files that no row
// refers to beside building the window, not before it. Until that ends nothing
// may add, move or delete a file there: one that arrives while the folders are
// listed could be taken for a stray. Whatever changes those folders waits for
// opened() first.

// Closes the folders until work has finished; a later call waits for both.
void closeUntil(QFuture<void> work);
// Finished at once unless the folders are closed.
QFuture<void> opened();

}  // namespace velmora::MediaFolderGate
