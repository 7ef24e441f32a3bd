// `velmora list --json` of the whole diary beside its floor: the joined SQLite
// query that reads the same rows, run by the sqlite3 shell with JSON output,
// so both sides start a process, read every row and print it. Also printed:
// DiaryDatabase::listEntries beside the same query in this process. Best of a
// few runs each.
//
//   bench_list_entries [entries] [runs]      (defaults 10000, 5)

#include "core/data/diary_database.h"
#include "support/bench_rows.h"
#include "support/diary_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace velmora;

namespace {

// An entry with three attachments comes back as three rows that repeat the entry's columns; one
// without attachments still gives one row, its media columns null, because of the left join.
// Entries in the trash are left out. The newest entry comes first, and its attachments follow in
// rowid order.
const char* const kJoinedQuery =
    "SELECT e.id, e.title, e.content, e.mood, e.created_at, e.location, e.trashed_at, "
    "COALESCE(e.tags_json, '[]'), e.ai_analysis_json, m.id, m.type, m.path, m.duration_label, "
    "m.captured_at, m.added_at, m.location, m.origin FROM diary_entries e "
    "LEFT JOIN diary_media m ON m.diary_id = e.id WHERE e.trashed_at IS NULL "
    "ORDER BY e.created_at DESC, m.rowid ASC;";

// Other work on the machine can only add time, so the smallest run is the closest to the true
// cost. With runs below 1 the starting 1e300 would be returned.
double bestOf(int runs, const std::function<void()>& work) {
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

// The child still formats and writes all its output, but to the null device, so neither a terminal
// nor a full pipe slows it. A program that cannot start, exits with an error or takes over 120
// seconds is reported, and the benchmark goes on.
void runQuietly(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        std::printf("%s failed\n", qPrintable(program));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int entries = bench::entriesArgument(argc, argv, 10000);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const QString home = bench::cloneCachedDiary(entries);
    const QString path = DiaryDatabase::defaultPath();

    const double listMs = bestOf(runs, [] {
        // VELMORA_BINARY is a string literal supplied by the build.
        runQuietly(QStringLiteral(VELMORA_BINARY),
                   {QStringLiteral("list"), QStringLiteral("--json")});
    });
    const double shellMs = bestOf(runs, [&] {
        runQuietly(QStringLiteral("sqlite3"),
                   {QStringLiteral("-json"), QStringLiteral("-readonly"), path,
                    QString::fromLatin1(kJoinedQuery)});
    });

    DiaryDatabase database;
    // One read outside the clock, so that anything done only on the first call is not in the
    // figure.
    database.listEntries().waitForFinished();
    const double readMs = bestOf(runs, [&] { database.listEntries().waitForFinished(); });
    database.close().waitForFinished();
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    const double queryMs = bestOf(runs, [&] {
        // Preparing the statement is timed in each run, along with stepping through the rows.
        SQLite::Statement query(db, kJoinedQuery);
        size_t bytes = 0;
        while (query.executeStep()) {
            // Asking for the size of each value makes SQLite fetch it. The 17 must match the
            // columns selected in kJoinedQuery: nine of the entry and eight of the attachment.
            for (int c = 0; c < 17; ++c) bytes += size_t(query.getColumn(c).getBytes());
        }
        if (bytes == 0) std::printf("no rows\n");
    });

    std::printf("velmora list --json:                 %8.1f ms\n", listMs);
    std::printf("sqlite3 -json, the joined query:     %8.1f ms (floor)\n", shellMs);
    std::printf("DiaryDatabase::listEntries:          %8.1f ms\n", readMs);
    std::printf("the joined query in this process:    %8.1f ms\n", queryMs);
    // Only the comparison of the two processes decides this row: with the shell at 150 ms, up to
    // 300 ms passes. The two in-process times are just printed.
    bench::printRow(QStringLiteral("velmora list --json"), entries, bench::millis(listMs),
                    bench::millis(shellMs), QStringLiteral("2x = ") + bench::millis(2 * shellMs),
                    listMs <= 2 * shellMs);
    bench::removeHome(home);
    return 0;
}
