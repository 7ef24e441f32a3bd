/*
 * Tests that cutting a manifest's JSON text into one slice per entry agrees with reading the text
 * in one go. Sample manifests are built in memory, turned into text by the real writer and, for
 * the failure cases, damaged by replacing a piece of that text. The slicing tests look at the
 * offsets and at which texts are declined with an empty optional. The reading test turns both
 * readers' results into strings, so that success and failure are compared in the same way.
 */
#include "core/migration/manifest_entry_slices.h"
#include "core/migration/migration_manifest.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <string>

using namespace velmora;

namespace {

// Entries whose texts hold what the slicing must step over: brackets, commas
// and quotes inside strings, escapes, a nested "entries" key, Chinese.
MigrationManifest sampleManifest(int count) {
    MigrationManifest manifest;
    manifest.tagLibrary = {"#a", "#[b]"};
    manifest.moodLibrary = {*DiaryMood::byId("happy")};
    // The differing divisors mix the optional parts: entry 0 is trashed and has an analysis and
    // media but null content, while entry 1 has content and none of the others.
    for (int i = 0; i < count; ++i) {
        MigrationEntry entry;
        entry.id = QString("e%1").arg(i);
        entry.title = QString("Title %1 ], } { [ , \" \\ 日记").arg(i);
        // Multiples of 7 get a null string, other multiples of 5 an empty one from repeated(0),
        // and the rest one to four copies: entry 8 gets three.
        entry.content =
            i % 7 == 0 ? QString() : QString("line\nnext\t\"quoted\" \\\"").repeated(i % 5);
        entry.createdAt = 1000 + i;
        if (i % 3 == 0) entry.trashedAt = 2000 + i;
        entry.tags = {"#x", QString("#\"entries\": [%1]").arg(i)};
        if (i % 4 == 0) {
            DiaryEntryAiAnalysis analysis;
            analysis.overviewText = "{\"entries\": []}";
            analysis.suggestedTags = {"one", "two"};
            entry.aiAnalysis = analysis;
        }
        if (i % 2 == 0) {
            MigrationMedia media;
            media.id = QString("m%1").arg(i);
            media.relativePath = QString("media/active/images/%1.jpg").arg(i);
            media.location = "Bei]jing";
            entry.media << media;
        }
        manifest.entries << entry;
    }
    return manifest;
}

// Fixed, so that two writes of equal manifests can be compared byte for byte.
const QDateTime kExportedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);

QByteArray written(int count) {
    return writeMigrationManifest(sampleManifest(count), kExportedAt);
}

// The manifest read, written again; or the failure's text.
std::string outcome(const std::function<MigrationManifest()>& read) {
    // Only MigrationError becomes text; another exception type escapes and fails the test.
    try {
        return writeMigrationManifest(read(), kExportedAt).toStdString();
    } catch (const MigrationError& error) {
        return std::string("failed: ") + error.what();
    }
}

QByteArray replaced(QByteArray text, const QByteArray& from, const QByteArray& to) {
    // Only the first match changes, so a pattern needs its closing quote: "e10" with it cannot hit
    // "e100". A pattern that no longer fits the writer's spacing is reported here.
    const qsizetype at = text.indexOf(from);
    EXPECT_GE(at, 0) << from.constData();
    return text.replace(at, from.size(), to);
}

}  // namespace

TEST(ManifestEntrySlices, FindsEveryEntryOfAWrittenManifest) {
    const QByteArray text = written(600);
    const auto slices = sliceManifestEntries(text);
    ASSERT_TRUE(slices.has_value());
    ASSERT_EQ(slices->elements.size(), 600u);
    const auto& last = slices->elements.back();
    // The range is half open: end lies one past the closing brace.
    EXPECT_EQ(text.at(last.begin), '{');
    EXPECT_EQ(text.at(last.end - 1), '}');
    EXPECT_TRUE(slices->outer.contains("\"entries\": []"));
    // An empty array is still sliced, giving a value with no elements and not an empty optional.
    EXPECT_EQ(sliceManifestEntries(R"({"entries": [], "format_version": 1})")->elements.size(), 0u);
}

TEST(ManifestEntrySlices, LeavesAnyOtherTextToTheWholeReader) {
    for (const char* text : {
             "",
             "[1, 2]",
             R"({"format_version": 1})",
             R"({"entries": {}})",
             R"({"entries": [1], "entries": [2]})",
             R"({"entri\u0065s": [1]})",
             R"({"entries": [1,]})",
             R"({"entries": [,1]})",
             R"({"entries": [{"a": 1]})",
             R"({"entries": [1})",
             R"({"entries": ["open]})",
             R"({"entries": [1]} trailing)",
             R"({"other": {"entries": [1]}})",
         }) {
        EXPECT_FALSE(sliceManifestEntries(text).has_value()) << text;
    }
}

// Read a run a thread or as a whole, a manifest gives the same entries, or the
// same failure, down to the position a parse error names.
TEST(ManifestReading, SlicedAndWholeReadAlike) {
    const QByteArray good = written(900);
    // Texts with two faults check that both readers report the same one.
    const struct {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"written", good},
        {"small", written(3)},
        {"none", written(0)},
        {"bad entry in a later run", replaced(replaced(good, "\"id\": \"e700\"", "\"id\": 700"),
                                              "\"id\": \"e400\"", "\"id\": 400")},
        {"not JSON in an entry", replaced(good, "\"id\": \"e500\"", "\"id\": \"e500\" oops")},
        {"not JSON after a bad entry",
         replaced(replaced(good, "\"id\": \"e800\"", "\"id\": \"e800\" oops"), "\"id\": \"e10\"",
                  "\"id\": 10")},
        {"count off", replaced(good, "\"entry_count\": 900", "\"entry_count\": 901")},
        {"no version", replaced(good, "\"format_version\": 1,", "") + " "},
        {"entry not an object",
         replaced(good, "{\n      \"id\": \"e600\"", "[\"e600\"], {\"id\": \"x\"")},
        {"not JSON after the entries", good + "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string whole = outcome([&] { return readWholeManifest(c.text); });
        EXPECT_EQ(outcome([&] { return readMigrationManifest(c.text); }), whole);
    }
    // Agreement alone would also hold if both readers lost the same field, so the result is tied
    // to the original bytes too.
    EXPECT_EQ(outcome([&] { return readMigrationManifest(good); }), good.toStdString());
}
