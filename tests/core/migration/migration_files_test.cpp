#include "core/migration/migration_files.h"

#include "core/migration/migration_manifest.h"

#include "migration_fixture.h"
#include "test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

class CopyFilesAtOnceTest : public ::testing::Test {
protected:
    // count files a0.bin, a1.bin, ... in "from", to the same names in "to".
    QList<FileCopy> someFiles(int count) {
        QList<FileCopy> copies;
        QDir().mkpath(m_folder.path() + "/to");
        for (int i = 0; i < count; ++i) {
            const QString name = QString("/a%1.bin").arg(i);
            writeBytes(m_folder.path() + "/from" + name, QByteArray(1000 + i, char('a' + i % 26)));
            copies.append({m_folder.path() + "/from" + name, m_folder.path() + "/to" + name});
        }
        return copies;
    }
    QTemporaryDir m_folder;
};

TEST_F(CopyFilesAtOnceTest, CopiesEveryFileAndCountsEachOnceInOrder) {
    for (const bool writeBack : {false, true}) {
        SCOPED_TRACE(writeBack ? "with write-back" : "without");
        QDir(m_folder.path()).removeRecursively();
        QDir().mkpath(m_folder.path());
        const QList<FileCopy> copies = someFiles(40);
        std::vector<int> counts;
        copyFilesAtOnce(
            copies, &copyMigrationFile,
            [&](int done, int total) {
                EXPECT_EQ(total, 43);
                counts.push_back(done);
            },
            3, -1, writeBack);
        ASSERT_EQ(counts.size(), 40u);
        for (size_t i = 0; i < counts.size(); ++i) EXPECT_EQ(counts[i], int(i) + 4);
        for (const FileCopy& copy : copies)
            EXPECT_EQ(readBytes(copy.destination), readBytes(copy.source));
    }
    copyFilesAtOnce(
        {}, &copyMigrationFile, [](int, int) { ADD_FAILURE() << "counted nothing"; }, 0, 0, true);
}

// The copies run side by side: the first copier waits for a second to start.
TEST_F(CopyFilesAtOnceTest, CopiesRunSideBySide) {
    const QList<FileCopy> copies = someFiles(2);
    std::mutex mutex;
    std::condition_variable changed;
    int inside = 0;
    bool metAnother = false;
    copyFilesAtOnce(
        copies,
        [&](const QString& from, const QString& to) {
            std::unique_lock lock(mutex);
            ++inside;
            changed.notify_all();
            if (changed.wait_for(lock, 10s, [&] { return inside == 2; })) metAnother = true;
            lock.unlock();
            copyMigrationFile(from, to);
        },
        {}, 0, -1, false);
    EXPECT_TRUE(metAnother);
}

// A failure stops the threads from taking more files, and is given only once
// the copies under way have ended: nothing writes into the destination after.
TEST_F(CopyFilesAtOnceTest, AFailureStopsTheRestAndWaitsForTheCopiesUnderWay) {
    const QList<FileCopy> copies = someFiles(200);
    std::atomic<int> started{0}, ended{0};
    const std::string failure = failureText([&] {
        copyFilesAtOnce(
            copies,
            [&](const QString& from, const QString& to) {
                const int call = ++started;
                if (call == 5) {
                    ++ended;
                    throw MigrationError("No space left on device");
                }
                std::this_thread::sleep_for(call < 5 ? 1ms : 30ms);
                copyMigrationFile(from, to);
                ++ended;
            },
            {}, 0, -1, true);
    });
    EXPECT_EQ(failure, "No space left on device");
    EXPECT_EQ(ended.load(), started.load());
    // Those already taken when it failed end; none is taken afterwards.
    EXPECT_LE(started.load(), 5 + 4);
    const QStringList copied = QDir(m_folder.path() + "/to").entryList(QDir::Files);
    EXPECT_EQ(copied.size(), started.load() - 1);
}

// Each item once, in runs that cover the whole range; the failure given is
// the earliest in order, though a later run fails first.
TEST(ForEachRunAtOnce, CoversEveryItemOnceAndGivesTheEarliestFailure) {
    for (const qsizetype count : {qsizetype(0), qsizetype(10), qsizetype(5000)}) {
        std::vector<std::atomic<int>> seen(static_cast<size_t>(count));
        forEachRunAtOnce(count, [&](qsizetype begin, qsizetype end) {
            for (qsizetype i = begin; i < end; ++i) ++seen[static_cast<size_t>(i)];
        });
        for (const auto& times : seen) EXPECT_EQ(times.load(), 1);
    }
    std::atomic<bool> laterFailed{false};
    const std::string failure = failureText([&] {
        forEachRunAtOnce(5000, [&](qsizetype begin, qsizetype end) {
            for (qsizetype i = begin; i < end; ++i) {
                if (i == 4900) {
                    laterFailed = true;
                    throw MigrationError("item 4900");
                }
                if (i == 100) {
                    // Fails only once the later run has failed.
                    while (!laterFailed) std::this_thread::sleep_for(1ms);
                    throw MigrationError("item 100");
                }
            }
        });
    });
    EXPECT_EQ(failure, "item 100");
}

}  // namespace
