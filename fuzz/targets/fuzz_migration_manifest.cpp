// The manifest of a migration package: any bytes either read as a manifest or
// fail with MigrationError. What reads must write back and read again the same.
#include "core/migration/migration_manifest.h"

#include <cstdint>
#include <cstdlib>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    MigrationManifest manifest;
    try {
        manifest = readMigrationManifest(text);
    } catch (const MigrationError&) {
        return 0;
    }
    for (const MigrationEntry& entry : manifest.entries) {
        const DiaryEntry diary = toDiaryEntry(entry, manifest.moodLibrary);
        (void)toMigrationEntry(diary);
    }
    const QByteArray written = writeMigrationManifest(manifest, QDateTime::fromMSecsSinceEpoch(0));
    MigrationManifest again;
    try {
        again = readMigrationManifest(written);
    } catch (const MigrationError&) {
        std::abort();  // a manifest this program wrote must read back
    }
    if (again.entries.size() != manifest.entries.size() ||
        again.mediaCount() != manifest.mediaCount() || again.tagLibrary != manifest.tagLibrary) {
        std::abort();
    }
    return 0;
}
