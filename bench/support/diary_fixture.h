#pragma once

#include <QString>

namespace velmora::bench {

// A fresh folder to act as HOME; removeHome deletes it.
QString makeTempHome();
void removeHome(const QString& home);

// Points this process at home: HOME and the XDG folders move there, so the
// documents folder is <home>/Documents, as for the program started with that HOME.
void useHome(const QString& home);

// Fills the diary below <home>/Documents/velmora with entryCount active entries
// and three attachments each: a 3000x2000 JPEG, a recording and a 720p video,
// each its own file (a hard link to the shared media pool) in the live media
// folders. The schema comes from DiaryDatabase; the
// rows are written with plain SQL in one transaction. Calls useHome(home).
void fillDiary(const QString& home, int entryCount);

// A diary of entryCount entries filled as by fillDiary, made once and kept in
// the temporary folder (VELMORA_BENCH_CACHE, else <tmp>/velmora-bench-cache)
// for every later program and run, then given to this process as a fresh HOME
// of its own: the database copied, the media hard-linked, the paths rewritten,
// the thumbnail cache empty. Calls useHome on the new home, which
// removeHome deletes.
QString cloneCachedDiary(int entryCount);

}  // namespace velmora::bench
