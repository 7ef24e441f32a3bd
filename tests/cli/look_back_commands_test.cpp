/*
 * Runs the on-this-day and stats commands of the real program on a diary filled directly through
 * the database, then checks exit status and output. Both tests begin with seed, which deletes the
 * folder of the default diary and stores the test's own entries, so they must not run at the same
 * time under one HOME. The entries sit on the edges of days, months and years, where a wrong
 * comparison would show. Plain output is cut into columns, JSON output is parsed.
 */
#include "program_runner.h"

#include "core/data/diary_database.h"
#include "core/domain/diary_entry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <nlohmann/json.hpp>

using namespace velmora;
using test::runProgram;
using Json = nlohmann::ordered_json;

namespace {

// The title is made from the id, so a test can spell out the expected line. The mood must be an id
// that DiaryMood::byId knows, because the result is dereferenced without a check.
DiaryEntry entry(const QString& id, QDate day, QTime time, const QString& mood,
                 QStringList tags = {}, bool trashed = false) {
    DiaryEntry e;
    e.id = id;
    e.title = QStringLiteral("Title ") + id;
    e.content = QStringLiteral("text");
    e.mood = *DiaryMood::byId(mood);
    // Local time keeps 00:00 and 23:59 on the calendar day the test names, whatever zone the
    // machine is in.
    e.createdAt = QDateTime(day, time, Qt::LocalTime);
    e.tags = std::move(tags);
    if (trashed) e.trashedAt = QDateTime(day.addDays(1), QTime(8, 0), Qt::LocalTime);
    return e;
}

// Each test starts from a diary of its own entries only.
void seed(const QList<DiaryEntry>& entries) {
    // Removes the whole folder, with whatever lies beside the database. The default path must
    // therefore belong to the test's private HOME.
    QDir(QFileInfo(DiaryDatabase::defaultPath()).absolutePath()).removeRecursively();
    DiaryDatabase database;
    // Waiting for both futures makes sure that the entries are stored and the database is closed
    // before a test starts the program.
    database.insertEntries(entries).waitForFinished();
    database.close().waitForFinished();
}

// Keeps the order of the output, so a test can check sorting as well as content. Skipping empty
// parts drops the one after the last line break.
QStringList firstFields(const QString& out) {
    QStringList ids;
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        ids << line.section(QLatin1Char('\t'), 0, 0);
    return ids;
}

Json parse(const QString& text) {
    return Json::parse(text.toStdString());
}

}  // namespace

TEST(LookBackCommands, OnThisDayListsEarlierYearsNewestFirstInTheListsForms) {
    seed({entry("a-2020", {2020, 2, 29}, {23, 59}, "happy"),
          entry("b-2022", {2022, 2, 28}, {0, 0}, "sad"),
          entry("c-2022", {2022, 2, 28}, {18, 0}, "calm"),
          entry("d-2022", {2022, 3, 1}, {0, 0}, "calm"),
          entry("e-trash", {2021, 2, 28}, {9, 0}, "calm", {}, true),
          entry("f-2023", {2023, 2, 28}, {9, 0}, "calm")});

    const test::ProgramRun common = runProgram(
        {QStringLiteral("on-this-day"), QStringLiteral("--date"), QStringLiteral("2023-02-28")});
    ASSERT_EQ(common.status, 0) << common.err.toStdString();
    // On 28 February of a year without a leap day, the entry of 29 February 2020 belongs to the
    // day too. The entry of 1 March, the trashed one and the one from 2023 itself stay out.
    EXPECT_EQ(firstFields(common.out), (QStringList{"c-2022", "b-2022", "a-2020"}));
    EXPECT_EQ(common.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).first(),
              QStringLiteral("c-2022\t2022-02-28 18:00\tTitle c-2022"));

    const test::ProgramRun leap =
        runProgram({QStringLiteral("on-this-day"), QStringLiteral("--date"),
                    QStringLiteral("2024-02-29"), QStringLiteral("--json")});
    ASSERT_EQ(leap.status, 0) << leap.err.toStdString();
    const Json entries = parse(leap.out);
    // In a leap year 29 February matches only itself, so the entries of 28 February 2022 are not
    // listed.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["id"], "a-2020");
    EXPECT_EQ(entries[0]["mood"], "happy");

    const test::ProgramRun none =
        runProgram({QStringLiteral("on-this-day"), QStringLiteral("--date"),
                    QStringLiteral("2024-07-01"), QStringLiteral("--json")});
    ASSERT_EQ(none.status, 0);
    // A day without entries is a success with an empty array, not an error.
    EXPECT_EQ(parse(none.out), Json::array());

    // The first date has the right form but does not exist, the second has the wrong form. Both
    // are usage errors, and the message quotes the text given.
    for (const QString& bad : {QStringLiteral("2023-02-30"), QStringLiteral("28.02.2023")}) {
        const test::ProgramRun wrong =
            runProgram({QStringLiteral("on-this-day"), QStringLiteral("--date"), bad});
        EXPECT_EQ(wrong.status, 2) << bad.toStdString();
        EXPECT_TRUE(wrong.err.contains(bad)) << wrong.err.toStdString();
    }
}

TEST(LookBackCommands, StatsGivesMonthsMoodsStreaksAndTopTags) {
    // Entry 1 lies in the year before, to show that a streak may start there, and entry 6 is in
    // the trash, so it must not count anywhere.
    seed({entry("1", {2022, 12, 31}, {23, 59}, "happy", {"#work"}),
          entry("2", {2023, 1, 1}, {0, 0}, "sad", {"#work", "#rain"}),
          entry("3", {2023, 1, 1}, {20, 0}, "sad", {"#rain"}),
          entry("4", {2023, 1, 2}, {9, 0}, "happy", {"#work"}),
          entry("5", {2023, 3, 4}, {9, 0}, "calm", {"#work"}),
          entry("6", {2023, 3, 5}, {9, 0}, "calm", {"#work"}, true)});

    const test::ProgramRun json = runProgram({QStringLiteral("stats"), QStringLiteral("--year"),
                                              QStringLiteral("2023"), QStringLiteral("--json")});
    ASSERT_EQ(json.status, 0) << json.err.toStdString();
    const Json stats = parse(json.out);
    std::vector<std::string> keys;
    for (const auto& item : stats.items()) keys.push_back(item.key());
    // The order of the keys is part of the check. It survives parsing only because Json is the
    // ordered variant; the plain one sorts its keys.
    EXPECT_EQ(keys, (std::vector<std::string>{"year", "entries", "days_written", "current_streak",
                                              "longest_streak", "months", "top_tags"}));
    EXPECT_EQ(stats["year"], 2023);
    // Entries 2 to 5. They fall on 1 January (twice), 2 January and 4 March, which makes three
    // days written.
    EXPECT_EQ(stats["entries"], 4);
    EXPECT_EQ(stats["days_written"], 3);
    EXPECT_EQ(stats["longest_streak"], 3);  // 31 December to 2 January
    // The last active entry is from 4 March 2023, so no streak reaches the day on which the test
    // runs.
    EXPECT_EQ(stats["current_streak"], 0);
    ASSERT_EQ(stats["months"].size(), 12u);
    // Library order: happy before sad.
    EXPECT_EQ(stats["months"][0],
              Json::parse(R"({"month":1,"entries":3,"moods":{"happy":1,"sad":2}})"));
    // A month without entries keeps its place in the list, with a count of zero and no moods.
    EXPECT_EQ(stats["months"][1], Json::parse(R"({"month":2,"entries":0,"moods":{}})"));
    EXPECT_EQ(stats["months"][2]["moods"], Json::parse(R"({"calm":1})"));
    // Tag #work counts entries 2, 4 and 5, one for each mood; entry 1 is from 2022 and entry 6 is
    // trashed. Tag #rain counts entries 2 and 3, both sad.
    EXPECT_EQ(stats["top_tags"],
              Json::parse(R"([{"tag":"#work","entries":3,"moods":{"happy":1,"calm":1,"sad":1}},
                               {"tag":"#rain","entries":2,"moods":{"sad":2}}])"));

    const test::ProgramRun text =
        runProgram({QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("stats"),
                    QStringLiteral("--year"), QStringLiteral("2023")});
    ASSERT_EQ(text.status, 0) << text.err.toStdString();
    EXPECT_TRUE(text.out.contains(QStringLiteral("Days written: 3"))) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains(QStringLiteral("Longest streak: 3 days")));
    EXPECT_TRUE(text.out.contains(QStringLiteral("  #work  3  ")));

    const test::ProgramRun empty = runProgram({QStringLiteral("stats"), QStringLiteral("--year"),
                                               QStringLiteral("1999"), QStringLiteral("--json")});
    ASSERT_EQ(empty.status, 0);
    EXPECT_EQ(parse(empty.out)["entries"], 0);
    EXPECT_EQ(parse(empty.out)["top_tags"], Json::array());

    // A year of two digits is refused as a usage error and not read as the year 23.
    EXPECT_EQ(runProgram({QStringLiteral("stats"), QStringLiteral("--year"), QStringLiteral("23")})
                  .status,
              2);
}
