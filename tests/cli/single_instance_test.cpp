#include "program_runner.h"

#include "cli/data_folder_lock.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace velmora;
using test::runProgram;

namespace {

QString lockPath() {
    return cli::DataFolderLock(cli::DataFolderLock::dataFolderPath()).filePath();
}

// The process id the lock file names (0 when there is none).
qint64 lockHolder() {
    QFile file(lockPath());
    if (!file.open(QIODevice::ReadOnly)) return 0;
    return file.readLine().trimmed().toLongLong();
}

void stop(QProcess& app) {
    app.terminate();
    if (!test::waitUntil([&] { return app.state() == QProcess::NotRunning; }, 20000)) app.kill();
    app.waitForFinished();
}

}  // namespace

TEST(SingleInstance, TheRunningAppKeepsWritersOutLetsReadersInAndTakesASecondStart) {
    const auto app = test::startApp();
    ASSERT_TRUE(test::waitUntil([&] { return lockHolder() == app->processId(); }, 60000));

    const test::ProgramRun add =
        runProgram({QStringLiteral("add"), QStringLiteral("--title"), QStringLiteral("x"),
                    QStringLiteral("--lang"), QStringLiteral("en")});
    EXPECT_EQ(add.status, 1);
    EXPECT_TRUE(add.err.startsWith(QStringLiteral("The diary is open in its window")))
        << add.err.toStdString();
    const test::ProgramRun zh = runProgram({QStringLiteral("trash"), QStringLiteral("x"),
                                            QStringLiteral("--lang"), QStringLiteral("zh")});
    EXPECT_EQ(zh.status, 1);
    EXPECT_TRUE(zh.err.startsWith(QStringLiteral("日记正在被打开的窗口"))) << zh.err.toStdString();
    const test::ProgramRun import =
        runProgram({QStringLiteral("import-package"), test::homePath(), QStringLiteral("--yes"),
                    QStringLiteral("--lang"), QStringLiteral("en")});
    EXPECT_EQ(import.status, 1);
    EXPECT_TRUE(import.err.startsWith(QStringLiteral("The diary is open in its window")))
        << import.err.toStdString();
    const test::ProgramRun list = runProgram({QStringLiteral("list")});
    EXPECT_EQ(list.status, 0) << list.err.toStdString();

    // A second start hands over (the first answers only once it has raised
    // its window) and ends; the first keeps running.
    const test::ProgramRun second = runProgram({});
    EXPECT_EQ(second.status, 0) << second.err.toStdString();
    EXPECT_EQ(app->state(), QProcess::Running);
    EXPECT_EQ(lockHolder(), app->processId());
    stop(*app);

    // Once the app has gone, writing works again.
    EXPECT_EQ(
        runProgram({QStringLiteral("add"), QStringLiteral("--title"), QStringLiteral("x")}).status,
        0);
}

TEST(SingleInstance, ALockLeftByAnAppThatDiedIsTakenOver) {
    const auto crashed = test::startApp();
    ASSERT_TRUE(test::waitUntil([&] { return lockHolder() == crashed->processId(); }, 60000));
    crashed->kill();  // no clean-up: the lock file and the socket stay behind
    crashed->waitForFinished();
    ASSERT_TRUE(QFile::exists(lockPath()));

    const auto next = test::startApp();
    EXPECT_TRUE(test::waitUntil([&] { return lockHolder() == next->processId(); }, 60000));
    // It listens in its turn: a further start hands over to it.
    EXPECT_EQ(runProgram({}).status, 0);
    EXPECT_EQ(next->state(), QProcess::Running);
    stop(*next);
}

// A read-only data folder (a read-only mount: as root, file permissions would
// not stop us) is not someone else's lock: a writer says the folder cannot be
// written, not that the diary is busy, and nothing of the diary is lost; it
// can still be read.
TEST(SingleInstance, AReadOnlyDataFolderIsNotReportedAsAnotherWriter) {
    ASSERT_EQ(runProgram({QStringLiteral("add"), QStringLiteral("--title"), QStringLiteral("Kept")})
                  .status,
              0);
    const QString folder = cli::DataFolderLock::dataFolderPath();
    auto mount = [](const QStringList& arguments) {
        QProcess p;
        p.start(QStringLiteral("mount"), arguments);
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    };
    if (!mount({QStringLiteral("--bind"), folder, folder}))
        GTEST_SKIP() << "this machine cannot mount a folder read-only";
    const bool readOnly = mount({QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), folder});
    const auto writer =
        runProgram({QStringLiteral("add"), QStringLiteral("--title"), QStringLiteral("Blocked")});
    const auto reader = runProgram({QStringLiteral("list")});
    QProcess::execute(QStringLiteral("umount"), {folder});
    ASSERT_TRUE(readOnly);
    EXPECT_EQ(writer.status, 1);
    EXPECT_FALSE(writer.err.contains(QStringLiteral("another command")))
        << writer.err.toStdString();
    EXPECT_TRUE(writer.err.contains(QStringLiteral("cannot be written")))
        << writer.err.toStdString();
    // Opening a diary that is up to date writes nothing: it still reads.
    EXPECT_EQ(reader.status, 0) << reader.err.toStdString();
    EXPECT_TRUE(reader.out.contains(QStringLiteral("Kept")));
    const auto after = runProgram({QStringLiteral("list")});
    EXPECT_TRUE(after.out.contains(QStringLiteral("Kept")));
    EXPECT_FALSE(after.out.contains(QStringLiteral("Blocked")));
}
