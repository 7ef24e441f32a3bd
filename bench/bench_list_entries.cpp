// Time of DiaryDatabase::listEntries next to one joined query reading the same
// rows on a plain connection: the floor the listing is measured against.

#include "core/data/diary_database.h"
#include "support/diary_fixture.h"

#include <QCoreApplication>

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace velmora;

namespace {

std::map<int, QString>& homes() {
    static std::map<int, QString> filled;
    return filled;
}

// One filled diary per size, kept for the whole run.
const QString& diaryHome(int entries) {
    auto& home = homes()[entries];
    if (home.isEmpty()) {
        home = bench::makeTempHome();
        bench::fillDiary(home, entries);
    }
    bench::useHome(home);
    return home;
}

void cleanUp() {
    for (const auto& [entries, home] : homes()) bench::removeHome(home);
}

void BM_ListEntries(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    diaryHome(entries);
    DiaryDatabase database;
    // Opening and the first-use checks are not part of the listing.
    if (database.listEntries().result().size() != entries) {
        state.SkipWithError("unexpected entry count");
        return;
    }
    for (auto _ : state) {
        auto list = database.listEntries().result();
        benchmark::DoNotOptimize(list);
    }
    state.counters["entries"] = entries;
}

void BM_JoinedQueryFloor(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    diaryHome(entries);
    SQLite::Database db(DiaryDatabase::defaultPath().toStdString(), SQLite::OPEN_READONLY);
    const char* sql =
        "SELECT e.id, e.title, e.content, e.mood, e.created_at, e.location, e.trashed_at, "
        "COALESCE(e.tags_json, '[]'), e.ai_analysis_json, m.id, m.type, m.path, m.duration_label, "
        "m.captured_at, m.added_at, m.location, m.origin FROM diary_entries e "
        "LEFT JOIN diary_media m ON m.diary_id = e.id WHERE e.trashed_at IS NULL "
        "ORDER BY e.created_at DESC, m.rowid ASC;";
    for (auto _ : state) {
        SQLite::Statement query(db, sql);
        size_t bytes = 0;
        int rows = 0;
        while (query.executeStep()) {
            for (int c = 0; c < 17; ++c) {
                const SQLite::Column column = query.getColumn(c);
                if (column.isInteger()) bytes += static_cast<size_t>(column.getInt64() & 1);
                else bytes += static_cast<size_t>(column.getBytes());
            }
            ++rows;
        }
        benchmark::DoNotOptimize(bytes);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["entries"] = entries;
}

BENCHMARK(BM_ListEntries)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_JoinedQueryFloor)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    cleanUp();
    return 0;
}
