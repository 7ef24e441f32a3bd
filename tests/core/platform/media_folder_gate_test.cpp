#include "core/platform/media_folder_gate.h"

#include "core/platform/local_storage_service.h"

#include "await_support.h"
#include "migration/migration_fixture.h"

#include <QDir>
#include <QFile>
#include <QPromise>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace velmora;
using namespace velmora::test;

namespace {

int filesIn(const QString& folder) {
    return static_cast<int>(QDir(folder).entryList(QDir::Files).size());
}

}  // namespace

// While the start-up sweep lists the media folders, a copy into them and a
// deletion wait; once it ends they go ahead, and a sweep that failed
// hands them no error.
TEST(MediaFolderGate, ChangesToTheMediaFoldersWaitUntilTheyOpen) {
    LocalStorageService storage;
    const QString source = writeBytes(test::homePath() + "/outside/picked.jpg", "picked");
    const QString kept = writeBytes(storage.imagesDirectory() + "/kept.jpg", "kept");
    DiaryMedia keptMedia;
    keptMedia.type = MediaType::image;
    keptMedia.path = kept;

    for (const bool fails : {false, true}) {
        QPromise<void> sweep;
        sweep.start();
        MediaFolderGate::closeUntil(sweep.future());
        const int before = filesIn(storage.imagesDirectory());
        auto copy = storage.copyImageToAppStorage(source);
        auto deletion = storage.deleteMediaFiles({keptMedia});
        QTest::qWait(50);
        EXPECT_FALSE(copy.isReady());
        EXPECT_FALSE(deletion.isReady());
        EXPECT_FALSE(MediaFolderGate::opened().isFinished());
        EXPECT_EQ(filesIn(storage.imagesDirectory()), before);

        if (fails) sweep.setException(std::make_exception_ptr(std::runtime_error("stopped")));
        sweep.finish();
        const QString copied = await(std::move(copy));
        await(std::move(deletion));
        EXPECT_EQ(readBytes(copied), "picked");
        EXPECT_FALSE(QFile::exists(kept));
        EXPECT_TRUE(MediaFolderGate::opened().isFinished());
        writeBytes(kept, "kept");
    }
}

// The program's container may go (the window closed at once) while a copy
// waits for the sweep: the copy goes ahead without the service that began it.
TEST(MediaFolderGate, ACopyThatWaitsOutlivesItsService) {
    const QString source = writeBytes(test::homePath() + "/outside/late.jpg", "late");
    QPromise<void> sweep;
    sweep.start();
    MediaFolderGate::closeUntil(sweep.future());
    auto storage = std::make_unique<LocalStorageService>();
    auto copy = storage->copyImageToAppStorage(source);
    auto bytes = storage->saveImageBytesToAppStorage("taken");
    storage.reset();
    sweep.finish();
    EXPECT_EQ(readBytes(await(std::move(copy))), "late");
    EXPECT_EQ(readBytes(await(std::move(bytes))), "taken");
}
