/*
 * Runs the built program in a home folder of its own and checks what a start does with a diary
 * that an earlier run left half changed. The single test adds an entry through the command line,
 * then fakes the damage by hand: a journal record, a renamed picture and a stray file. After that
 * it runs reading commands and a writing one, and looks at the disk after each. The steps build on
 * one another, so their order matters.
 */
#include "core/recovery/file_change_journal.h"
#include "program_runner.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <nlohmann/json.hpp>

using namespace velmora;

namespace {

// A diary of its own, so what the other tests leave stays out of it.
class RecoveryHome {
public:
    RecoveryHome() : m_path(test::homePath() + QStringLiteral("/recovery-home")) {
        QDir().mkpath(m_path);
    }

    test::ProgramRun run(const QStringList& arguments) const {
        return test::runInHome(m_path, arguments);
    }

    QString dataRoot() const { return m_path + QStringLiteral("/Documents/velmora"); }
    QString path() const { return m_path; }

private:
    QString m_path;
};

// Creates the missing parent folders first, since opening a file for writing does not make them.
// Returns the path so that a caller can create the file and keep its name in one statement.
QString writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

}  // namespace

// A reading command repairs what its answer depends on (files moved without
// their row) and leaves files no row refers to for a command that writes.
TEST(StartRecoveryCommand, ReadingRepairsPendingMovesAndLeavesStraysToTheNextWrite) {
    const RecoveryHome home;
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString picture = home.path() + QStringLiteral("/blue.png");
    image.save(picture);
    const test::ProgramRun add =
        home.run({QStringLiteral("add"), QStringLiteral("--title"), QStringLiteral("A"),
                  QStringLiteral("--image"), picture});
    ASSERT_EQ(add.status, 0) << add.err.toStdString();
    const QString id = add.out.trimmed();
    const test::ProgramRun show = home.run({QStringLiteral("show"), id, QStringLiteral("--json")});
    ASSERT_EQ(show.status, 0) << show.err.toStdString();
    // The stored path comes from the program's own answer, so the test does not depend on how
    // copied pictures are named.
    const QString stored = QString::fromStdString(
        nlohmann::json::parse(show.out.toStdString())["media"][0]["path"].get<std::string>());
    ASSERT_TRUE(QFile::exists(stored));

    // A stop between moving the entry's file to the trash and writing its row.
    DiaryMedia before;
    before.path = stored;
    DiaryMedia after = before;
    after.path = home.dataRoot() + QStringLiteral("/user_data/trash/images/moved.png");
    // The record goes down before the rename, as in a real move: a stop between the two then
    // always leaves a record that names both places.
    FileChangeJournal::write(home.dataRoot(),
                             {FileChangeRecord::Kind::move, id, {{before, after}}});
    // QFile::rename does not create folders, so the trash folder has to exist beforehand.
    QDir().mkpath(QFileInfo(after.path).absolutePath());
    ASSERT_TRUE(QFile::rename(stored, after.path));
    const QString stray =
        writeFile(home.dataRoot() + QStringLiteral("/user_data/diary/images/stray.jpg"), "s");

    // The list run meets the damage and moves the picture back; the show run then starts from a
    // repaired folder and must leave it alone.
    for (const QStringList& reading :
         {QStringList{QStringLiteral("list")}, QStringList{QStringLiteral("show"), id}}) {
        const test::ProgramRun read = home.run(reading);
        EXPECT_EQ(read.status, 0) << read.err.toStdString();
        EXPECT_TRUE(QFile::exists(stored));
        EXPECT_FALSE(QFile::exists(after.path));
        EXPECT_TRUE(FileChangeJournal::recordFiles(home.dataRoot()).isEmpty());
        EXPECT_TRUE(QFile::exists(stray));
        EXPECT_FALSE(QFileInfo::exists(home.dataRoot() + QStringLiteral("/lost_and_found")));
    }

    const test::ProgramRun write =
        home.run({QStringLiteral("add"), QStringLiteral("--title"), QStringLiteral("B")});
    ASSERT_EQ(write.status, 0) << write.err.toStdString();
    EXPECT_FALSE(QFile::exists(stray));
    EXPECT_TRUE(
        QFile::exists(home.dataRoot() + QStringLiteral("/lost_and_found/diary/images/stray.jpg")));
    EXPECT_TRUE(write.err.contains(QStringLiteral("stray.jpg"))) << write.err.toStdString();
    // The picture restored earlier is named by a row, so the clean-up that moved the stray must
    // not take it along.
    EXPECT_TRUE(QFile::exists(stored));
}
