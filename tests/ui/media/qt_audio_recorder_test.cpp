/*
 * Records through Qt Multimedia from the default sound input and checks the files, the answers and
 * the errors of the recorder, also when it is released or destroyed halfway. Recordings can be
 * finished in the background after their recorder is gone, so tests wait for that count to reach
 * zero before they judge what is on disk. The finished file is read twice, once by its raw MPEG-4
 * bytes and once by a media player. Permission is tested apart, with a handler on the method
 * channel playing the host.
 */
#include "ui/media/qt_audio_recorder.h"

#include "core/platform/method_channel.h"
#include "test_support.h"
#include "ui/media/audio_attachment_tile.h"

#include <QAbstractButton>
#include <QAudioDevice>
#include <QAudioOutput>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace velmora {
namespace {

// What the sample entry of an MPEG-4 file says about its sound.
struct Mpeg4Audio {
    bool complete = false;  // has the index (moov) that is written last
    int channels = 0;
    int sampleRate = 0;
    int audioObjectType = 0;  // 2: AAC-LC
};

// Reads size bytes, highest first: AC 44 gives 0xAC44, which is 44100. The caller makes sure that
// the range lies within the bytes; more than four would push the first ones out of the result.
quint32 bigEndian(const QByteArray& bytes, qsizetype at, int size) {
    quint32 value = 0;
    for (int i = 0; i < size; ++i) value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

// Reads only as much of the file as the checks need; std::nullopt when it is
// no MPEG-4 file with an "mp4a" track.
std::optional<Mpeg4Audio> readMpeg4Audio(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    // An MPEG-4 file opens with a box whose first four bytes are its length and whose next four
    // are its type.
    if (bytes.size() < 8 || bytes.mid(4, 4) != "ftyp") return std::nullopt;
    const qsizetype entry = bytes.indexOf("mp4a");
    // The last field read below is the sample rate in bytes 28 to 31 after the entry's type, so 32
    // bytes must be there.
    if (entry < 0 || entry + 32 > bytes.size()) return std::nullopt;
    Mpeg4Audio audio;
    audio.complete = bytes.contains("moov");
    // type, reserved (6), data reference (2), version, revision, vendor.
    audio.channels = int(bigEndian(bytes, entry + 20, 2));
    // The rate is a 16.16 fixed-point number, with whole hertz in the upper half: 0xAC440000 >> 16
    // is 44100.
    audio.sampleRate = int(bigEndian(bytes, entry + 28, 4) >> 16);
    // The decoder-specific info of the "esds" box opens with the object type.
    const qsizetype info = bytes.indexOf(QByteArray("\x05", 1), bytes.indexOf("esds", entry));
    // After the tag comes one length byte, then the info itself, whose top five bits are the
    // object type. A first byte of 0x12 gives 0x12 >> 3 = 2. If the tag is not found the type
    // stays 0.
    if (info > 0 && info + 2 < bytes.size())
        audio.audioObjectType = quint8(bytes.at(info + 2)) >> 3;
    return audio;
}

// What Qt's own player finds in a file, as a second opinion beside the bytes read above.
struct LoadedMedia {
    qint64 durationMs = 0;
    bool hasAudio = false;
};

std::optional<LoadedMedia> loadWithQtMultimedia(const QString& path) {
    QMediaPlayer player;
    // Without an output the engine fails on a file that has only sound.
    QAudioOutput output;
    output.setMuted(true);
    player.setAudioOutput(&output);
    player.setSource(QUrl::fromLocalFile(path));
    // InvalidMedia ends the wait as well, so a file that cannot be loaded does not use up the 15
    // seconds.
    const bool loaded = test::waitUntil(
        [&] {
            return player.mediaStatus() == QMediaPlayer::LoadedMedia ||
                   player.mediaStatus() == QMediaPlayer::InvalidMedia;
        },
        15000);
    if (!loaded || player.mediaStatus() != QMediaPlayer::LoadedMedia) return std::nullopt;
    // The duration may become known after the media counts as loaded. The result of the wait is
    // ignored: a duration that does not come stays 0 and fails the caller's check.
    test::waitUntil([&] { return player.duration() > 0; }, 5000);
    return LoadedMedia{player.duration(), player.hasAudio()};
}

bool noSoundInput() {
    return QMediaDevices::defaultAudioInput().isNull();
}

// The count is static and covers recordings whose recorder no longer exists, so it can be waited
// on after the recorder has been destroyed.
void waitForBackgroundFinishing() {
    ASSERT_TRUE(
        test::waitUntil([] { return QtAudioRecorder::recordingsFinishingInBackground() == 0; }));
}

// Records for a while through the sound server's default input ("mic", a
// silent null source under scripts/test).
class QtAudioRecorderRealTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp() keeps the test body from running, so the tests of this fixture can
        // rely on a sound input.
        if (noSoundInput()) GTEST_SKIP() << "no sound input (no sound server)";
        ASSERT_TRUE(dir.isValid());
    }
    // Runs before the fixture's members are destroyed, so the folder is not removed while a
    // recording is still being written into it.
    void TearDown() override { waitForBackgroundFinishing(); }

    QString path(const QString& name = QStringLiteral("voice.m4a")) const {
        return dir.filePath(name);
    }
    // No file at the path, nor one with a suffix Qt might have added.
    bool nothingLeftAt(const QString& file) const {
        // A folder that does not exist lists no entries and so counts as nothing left. The
        // trailing star also finds names such as voice.m4a.mp4.
        return !QFileInfo::exists(file) &&
               QDir(QFileInfo(file).absolutePath())
                   .entryList({QFileInfo(file).fileName() + QLatin1String("*")})
                   .isEmpty();
    }

    QTemporaryDir dir;
};

TEST_F(QtAudioRecorderRealTest, RecordsAnAacFileThatPlaysInTheAudioTile) {
    QtAudioRecorder recorder;
    test::await(recorder.start(path()));
    EXPECT_TRUE(recorder.isRecording());
    // One recorder makes one recording at a time: the second start() is refused, makes no file and
    // leaves the first recording running.
    EXPECT_THROW(test::await(recorder.start(path(QStringLiteral("second.m4a")))),
                 std::runtime_error);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("second.m4a"))));
    EXPECT_TRUE(recorder.isRecording());
    // Half a second more than the duration demanded below, which leaves room for a slow start of
    // the sound input.
    QTest::qWait(1500);
    const std::optional<QString> file = test::await(recorder.stop());
    EXPECT_FALSE(recorder.isRecording());
    ASSERT_EQ(file, path());
    // Exactly the path asked for: no suffix added by Qt.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("voice.m4a")});

    // The file is finished when stop() resolves.
    const auto audio = readMpeg4Audio(*file);
    ASSERT_TRUE(audio.has_value());
    EXPECT_TRUE(audio->complete);
    EXPECT_EQ(audio->audioObjectType, 2);
    EXPECT_EQ(audio->channels, 2);
    EXPECT_EQ(audio->sampleRate, 44100);
    const auto loaded = loadWithQtMultimedia(*file);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_TRUE(loaded->hasAudio);
    EXPECT_GT(loaded->durationMs, 1000);

    // The recording itself has been checked by now; only playing it in the tile needs a sound
    // output.
    if (QMediaDevices::defaultAudioOutput().isNull()) return;
    DiaryMedia media;
    media.id = QStringLiteral("a1");
    media.type = MediaType::audio;
    media.path = *file;
    AudioAttachmentTile tile(media);
    QTest::mouseClick(tile.findChild<QAbstractButton*>(QStringLiteral("audio-play-button")),
                      Qt::LeftButton);
    // Playing has to be seen first; only then does stopped mean that the tile has played the clip
    // and come to its end.
    ASSERT_TRUE(
        test::waitUntil([&] { return tile.playerState() == AudioPlayerState::playing; }, 15000))
        << tile.statusText().toStdString();
    ASSERT_TRUE(
        test::waitUntil([&] { return tile.playerState() == AudioPlayerState::stopped; }, 15000))
        << tile.statusText().toStdString();
    EXPECT_EQ(tile.progress().value_or(0), 0.0);
}

TEST_F(QtAudioRecorderRealTest, ReleasedRecordingIsFinishedInTheBackground) {
    auto recorder = std::make_unique<QtAudioRecorder>();
    test::await(recorder->start(path()));
    QTest::qWait(300);
    // release() does not wait: the recorder stops counting as recording at once, while the file is
    // completed in the background.
    recorder->release();
    EXPECT_FALSE(recorder->isRecording());
    recorder->release();
    // The released recording is no longer the recorder's to give, so stop() answers with nothing
    // although a file will be there.
    EXPECT_EQ(test::await(recorder->stop()), std::nullopt);
    recorder.reset();
    // The index is written last, so reading the file before this wait could find it incomplete.
    waitForBackgroundFinishing();
    const auto audio = readMpeg4Audio(path());
    ASSERT_TRUE(audio.has_value());
    EXPECT_TRUE(audio->complete);
}

TEST_F(QtAudioRecorderRealTest, RecordingWhoseFileVanishedGivesNothing) {
    QtAudioRecorder recorder;
    test::await(recorder.start(path()));
    // Linux lets an open file be removed, so the recording runs on without a name. stop() then
    // answers with nothing rather than with a path that leads nowhere, and it does not throw.
    ASSERT_TRUE(QFile::remove(path()));
    EXPECT_EQ(test::await(recorder.stop()), std::nullopt);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_TRUE(nothingLeftAt(path()));
}

// Folders nobody can record into; the engine's own error is the one that
// arrives after it claimed to record (the path under /proc even for root).
TEST_F(QtAudioRecorderRealTest, StartIntoAnUnwritableFolderThrowsAndLeavesNoFile) {
    const QString readOnly = dir.filePath(QStringLiteral("read-only"));
    ASSERT_TRUE(QDir().mkpath(readOnly));
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
    // Permissions do not bind root; the row is left out then.
    QFile probe(readOnly + QStringLiteral("/probe"));
    const bool readOnlyBinds = !probe.open(QIODevice::WriteOnly);
    if (!readOnlyBinds) probe.remove();
    struct Case {
        const char* name;
        QString folder;
    };
    QList<Case> cases = {
        {"missing folder", dir.filePath(QStringLiteral("missing"))},
        {"folder of the kernel", QStringLiteral("/proc")},
    };
    if (readOnlyBinds) cases.prepend({"read-only folder", readOnly});
    // One recorder serves all the rows, so each failed start must leave it ready for the next.
    QtAudioRecorder recorder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = c.folder + QStringLiteral("/velmora-test-voice.m4a");
        // Stays empty when start() does not throw, so the check below catches a missing failure as
        // well as one without a reason.
        std::string message;
        try {
            test::await(recorder.start(target));
        } catch (const std::runtime_error& error) {
            message = error.what();
        }
        EXPECT_FALSE(message.empty());
        EXPECT_FALSE(recorder.isRecording());
        EXPECT_TRUE(nothingLeftAt(target));
    }
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The failures leave the recorder usable.
    test::await(recorder.start(path()));
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_TRUE(test::await(recorder.stop()).has_value());
}

TEST_F(QtAudioRecorderRealTest, DestroyedWhileStartingTheStartThrowsAndNoFileIsLeft) {
    auto recorder = std::make_unique<QtAudioRecorder>();
    // Not awaited yet, so the start is still under way: isRecording() is false, but another
    // start() is already refused.
    auto starting = recorder->start(path());
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_THROW(test::await(recorder->start(path(QStringLiteral("second.m4a")))),
                 std::runtime_error);
    recorder.reset();
    // Whoever waits for the start must get an answer even though the recorder is gone, and that
    // answer is an error.
    EXPECT_THROW(test::await(std::move(starting)), std::runtime_error);
    // The unfinished recording is cleared away in the background, so the folder may be judged only
    // after this.
    waitForBackgroundFinishing();
    EXPECT_TRUE(nothingLeftAt(path()));
    EXPECT_TRUE(nothingLeftAt(path(QStringLiteral("second.m4a"))));
}

TEST_F(QtAudioRecorderRealTest, DestroyedWhileStoppingTheStopThrowsAndTheFileIsFinished) {
    auto recorder = std::make_unique<QtAudioRecorder>();
    test::await(recorder->start(path()));
    QTest::qWait(300);
    // Left pending on purpose. The waiting caller gets an error when the recorder goes, but the
    // sound already recorded is kept and its file completed, unlike with a start that was cut off.
    auto stopping = recorder->stop();
    recorder.reset();
    EXPECT_THROW(test::await(std::move(stopping)), std::runtime_error);
    waitForBackgroundFinishing();
    const auto audio = readMpeg4Audio(path());
    ASSERT_TRUE(audio.has_value());
    EXPECT_TRUE(audio->complete);
}

TEST_F(QtAudioRecorderRealTest, StopWhileStartingEndsTheStartWithNothingRecorded) {
    QtAudioRecorder recorder;
    auto starting = recorder.start(path());
    // The stop overtakes the start: it has nothing to give, and the pending start ends with an
    // error instead of beginning to record later.
    EXPECT_EQ(test::await(recorder.stop()), std::nullopt);
    EXPECT_THROW(test::await(std::move(starting)), std::runtime_error);
    EXPECT_FALSE(recorder.isRecording());
    waitForBackgroundFinishing();
    EXPECT_TRUE(nothingLeftAt(path()));
}

// Stands outside the fixture because it records nothing and so can run without a sound input.
TEST(QtAudioRecorderTest, StopWithoutARecordingGivesNothingAndReleaseIsSafeTwice) {
    QtAudioRecorder recorder;
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(test::await(recorder.stop()), std::nullopt);
    recorder.release();
    recorder.release();
    EXPECT_EQ(test::await(recorder.stop()), std::nullopt);
}

// The counterpart to the recording tests: it runs just where they are skipped.
TEST(QtAudioRecorderTest, WithoutASoundInputStartThrowsAndLeavesNoFile) {
    if (!noSoundInput()) GTEST_SKIP() << "a sound input exists";
    QTemporaryDir dir;
    QtAudioRecorder recorder;
    EXPECT_THROW(test::await(recorder.start(dir.filePath(QStringLiteral("voice.m4a")))),
                 std::runtime_error);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(QtAudioRecorderTest, RelativePathIsRefused) {
    QtAudioRecorder recorder;
    EXPECT_THROW(test::await(recorder.start(QStringLiteral("voice.m4a"))), std::runtime_error);
    // A relative path would be resolved against the working directory, so that is where a stray
    // file would show up.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("voice.m4a")));
}

// The host's answer on the permissions channel, as the handler gives it.
struct PermissionCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must differ from row to row.
    const char* name;
    std::function<void(const MethodResult&)> answer;  // empty: no handler at all
    // Applies where a sound input exists; without one the test expects a refusal whatever the host
    // would answer.
    bool permitted;
};

class QtAudioRecorderPermissionTest : public ::testing::TestWithParam<PermissionCase> {
protected:
    // The registry outlives the test, while the handler refers to the test's local list of calls,
    // so it must not stay registered.
    void TearDown() override { MethodChannelRegistry::removeHandler(channel); }
    const QString channel = QString::fromLatin1(QtAudioRecorder::permissionsChannel);
};

TEST_P(QtAudioRecorderPermissionTest, OnlyAPlainTrueAnswerPermits) {
    QList<MethodCall> calls;
    // The row without an answer registers nothing, which shows that an unhandled channel means no
    // permission.
    if (GetParam().answer) {
        MethodChannelRegistry::setHandler(channel,
                                          [&](const MethodCall& call, const MethodResult& result) {
                                              calls << call;
                                              GetParam().answer(result);
                                          });
    }
    QtAudioRecorder recorder;
    if (noSoundInput()) {
        // Nothing to record from: refused without asking the host.
        EXPECT_FALSE(test::await(recorder.hasPermission()));
        EXPECT_TRUE(calls.isEmpty());
        return;
    }
    EXPECT_EQ(test::await(recorder.hasPermission()), GetParam().permitted);
    if (!GetParam().answer) return;
    // One question to the host for one hasPermission(), naming the microphone as what is asked
    // for.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].method, QStringLiteral("requestPermission"));
    EXPECT_EQ(calls[0].arguments.toMap(),
              (QVariantMap{{QStringLiteral("type"), QStringLiteral("microphone")}}));
}

// The text "true" matters most here: QVariant would convert it to a true bool, so this row fails
// if the recorder converts the answer instead of asking for a real bool.
INSTANTIATE_TEST_SUITE_P(
    Answers, QtAudioRecorderPermissionTest,
    ::testing::Values(
        PermissionCase{"no_handler", {}, false},
        PermissionCase{"true", [](const MethodResult& r) { r.success(true); }, true},
        PermissionCase{"false", [](const MethodResult& r) { r.success(false); }, false},
        PermissionCase{"no_value", [](const MethodResult& r) { r.success(); }, false},
        PermissionCase{"text_true",
                       [](const MethodResult& r) { r.success(QStringLiteral("true")); }, false},
        PermissionCase{
            "error",
            [](const MethodResult& r) { r.error(QStringLiteral("denied"), QStringLiteral("No")); },
            false},
        PermissionCase{"not_implemented", [](const MethodResult& r) { r.notImplemented(); },
                       false}),
    [](const ::testing::TestParamInfo<PermissionCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
}  // namespace velmora
