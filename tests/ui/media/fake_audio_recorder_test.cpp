/*
 * Takes one fake recorder through permission, start, stop and release, rewriting the shared script
 * between calls, then checks the calls the script has noted. The factory has to exist before
 * createAudioRecorder() runs; from then on, changes to its script steer the recorder already made.
 * The second test lets the factory go out of scope first and finds that a recorder made afterwards
 * refuses permission.
 */
#include "fake_audio_recorder.h"

#include "test_support.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The fake stands in for the real recorder in page tests: it must keep the
// same promises about files and answers.
TEST(FakeAudioRecorderTest, RecordsCallsWritesTheFileAndFailsAsScripted) {
    QTemporaryDir dir;
    test::FakeAudioRecorderFactory fakes;
    auto recorder = createAudioRecorder();
    EXPECT_TRUE(test::await(recorder->hasPermission()));
    fakes.script->permission = false;
    EXPECT_FALSE(test::await(recorder->hasPermission()));

    const QString first = dir.filePath(QStringLiteral("a.m4a"));
    test::await(recorder->start(first));
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_GT(QFileInfo(first).size(), 0);
    EXPECT_EQ(test::await(recorder->stop()), first);
    // The first stop() used up the recording, so this one has no path to give, yet it counts among
    // the four stop calls checked below.
    EXPECT_EQ(test::await(recorder->stop()), std::nullopt);

    fakes.script->startFailure = QStringLiteral("device busy");
    const QString second = dir.filePath(QStringLiteral("b.m4a"));
    try {
        test::await(recorder->start(second));
        ADD_FAILURE() << "start did not fail";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "device busy");
    }
    EXPECT_FALSE(QFileInfo::exists(second));

    // The start failure must be cleared first, or start() would throw again and the scripted stop
    // failure would not be reached.
    fakes.script->startFailure.reset();
    fakes.script->stopFailure = QStringLiteral("disk full");
    test::await(recorder->start(second));
    EXPECT_THROW(test::await(recorder->stop()), std::runtime_error);
    EXPECT_FALSE(QFileInfo::exists(second));

    fakes.script->stopFailure.reset();
    fakes.script->stopGivesNothing = true;
    const QString third = dir.filePath(QStringLiteral("c.m4a"));
    test::await(recorder->start(third));
    EXPECT_EQ(test::await(recorder->stop()), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(third));

    recorder->release();
    recorder->release();
    EXPECT_EQ(fakes.script->recordersMade, 1);
    EXPECT_EQ(fakes.script->permissionRequests, 2);
    // A failed start() is noted too, so the second path stands here twice: once for the busy
    // device, once for the full disk.
    EXPECT_EQ(fakes.script->startPaths, (QStringList{first, second, second, third}));
    EXPECT_EQ(fakes.script->stopCalls, 4);
    EXPECT_EQ(fakes.script->releaseCalls, 2);
}

TEST(FakeAudioRecorderTest, WithoutTheFactoryTheRecorderIsNeverPermitted) {
    { test::FakeAudioRecorderFactory fakes; }
    auto recorder = createAudioRecorder();
    EXPECT_FALSE(test::await(recorder->hasPermission()));
}

}  // namespace
}  // namespace velmora
