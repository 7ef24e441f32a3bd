/*
 * Checks that the diary's JSON listing, written piece by piece, matches the text of the
 * entriesToJson tree dumped with an indent of two. The builders supply entries with awkward values
 * and with hardly any values. Two helpers then turn the same entries into text by different
 * routes: streamed uses writeEntriesJson, while written feeds entryToJson trees through a
 * JsonTextWriter. The first test compares both with the dump in memory. The second stores entries
 * in a database under a HOME of its own, runs the real program on it and compares the printed
 * text.
 */
#include "cli/entry_json.h"
#include "await_support.h"
#include "cli/json_text_writer.h"
#include "core/data/diary_database.h"
#include "program_runner.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace velmora;
using namespace velmora::cli;
using Json = nlohmann::ordered_json;

namespace {

// Gives a time in the machine's local zone, so the tests compare two renderings of the same entry
// and never a fixed text.
QDateTime at(qint64 millis) {
    return QDateTime::fromMSecsSinceEpoch(millis);
}

// Every kind of text the JSON has to carry: quotes, back slashes, control
// characters, DEL, accents, CJK, an emoji (a surrogate pair) and a lone
// surrogate, which only Qt's own conversion knows how to replace.
QString awkward() {
    // The high surrogate is joined on as a QChar because a string literal may not name a surrogate
    // with an escape. The space after it keeps it without a partner.
    return QStringLiteral("say \"hi\" \\ back\tslash\r\nline\x01\x1f\x7f é 日记 😀 ") +
           QChar(0xd800) + QStringLiteral(" end");
}

DiaryEntry richEntry() {
    DiaryEntry entry;
    entry.id = QStringLiteral("11111111-0000-4000-8000-000000000001");
    entry.title = QStringLiteral("Rainy day in 東京 ☔");
    entry.content = awkward();
    entry.mood = DiaryMood::defaults().front();
    entry.createdAt = at(1700000000123);
    entry.location = QStringLiteral("Café \"Zur Post\", Berlin");
    entry.tags = {QStringLiteral("#work"), QStringLiteral("#日记"), awkward()};
    DiaryEntryAiAnalysis analysis;
    analysis.overviewText = awkward();
    analysis.suggestedTags = {QStringLiteral("calm"), QStringLiteral("家")};
    analysis.emotionalSupportText = QStringLiteral("Keep going 💪");
    analysis.analyzedAt = at(1700000100000);
    entry.aiAnalysis = analysis;
    // The three media differ in type and origin and in which optional fields are set: the photo
    // has only an added time, the voice only a duration label, the video both times and a place.
    DiaryMedia photo;
    photo.id = QStringLiteral("22222222-0000-4000-8000-000000000001");
    photo.type = MediaType::image;
    photo.path = QStringLiteral("/home/ü/Documents/velmora/user_data/diary/images/a b.jpg");
    photo.addedAt = at(1700000000500);
    photo.origin = MediaOrigin::imported;
    DiaryMedia voice;
    voice.id = QStringLiteral("22222222-0000-4000-8000-000000000002");
    voice.type = MediaType::audio;
    voice.path = QStringLiteral("/tmp/voice.m4a");
    voice.durationLabel = QStringLiteral("01:05");
    voice.origin = MediaOrigin::recorded;
    DiaryMedia video;
    video.id = QStringLiteral("22222222-0000-4000-8000-000000000003");
    video.type = MediaType::video;
    video.path = QStringLiteral("/tmp/clip.mp4");
    // Five seconds before the epoch (1969-12-31 23:59:55 UTC), and the epoch itself below: a
    // negative and a zero count are still times that have been set.
    video.capturedAt = at(-5000);
    video.addedAt = at(0);
    video.location = QStringLiteral("Lisbon");
    video.origin = MediaOrigin::captured;
    entry.media = {photo, voice, video};
    return entry;
}

// Nothing optional, nothing in the lists, an analysis of nulls and no tags.
DiaryEntry bareEntry() {
    DiaryEntry entry;
    entry.id = QStringLiteral("11111111-0000-4000-8000-000000000002");
    entry.mood = DiaryMood::defaults().back();
    entry.createdAt = at(1600000000000);
    entry.trashedAt = at(1600000500000);
    DiaryEntryAiAnalysis analysis;
    analysis.overviewText = QStringLiteral("Short.");
    entry.aiAnalysis = analysis;
    return entry;
}

// Hands the entries' trees to the writer one at a time. finish has to come before the text is
// returned, since a text shorter than chunk may still be waiting in the writer.
std::string written(const QList<DiaryEntry>& entries, std::size_t chunk) {
    std::string text;
    std::size_t pieces = 0;
    JsonTextWriter out(
        [&](std::string_view piece) {
            text += piece;
            ++pieces;
        },
        chunk);
    out.beginArray();
    for (const DiaryEntry& entry : entries) out.value(entryToJson(entry));
    out.endArray();
    out.finish();
    // With a chunk of 1 the sink must be called more than once, or the small size would test
    // nothing. The empty list is left out because its text may well come in one piece.
    if (chunk == 1 && !entries.isEmpty()) EXPECT_GT(pieces, 1u);
    return text;
}

std::string streamed(const QList<DiaryEntry>& entries) {
    std::string text;
    writeEntriesJson(entries, [&](std::string_view piece) { text += piece; });
    return text;
}

}  // namespace

// The listing is written without the tree; byte for byte it is the tree's text.
TEST(EntryJson, WrittenListingIsTheTreesTextByteForByte) {
    const struct {
        const char* name;
        QList<DiaryEntry> entries;
    } cases[] = {
        {"no entries", {}},
        {"a rich entry", {richEntry()}},
        {"a bare trashed entry", {bareEntry()}},
        {"several", {richEntry(), bareEntry(), richEntry()}},
    };
    for (const auto& c : cases) {
        // dump throws on text that is not valid UTF-8, so this line also needs entriesToJson to
        // have replaced the lone surrogate already.
        const std::string expected = entriesToJson(c.entries).dump(2);
        EXPECT_EQ(streamed(c.entries), expected) << c.name;
        // Any tree, laid out by the writer, in pieces of any size.
        EXPECT_EQ(written(c.entries, 1), expected) << c.name;
        EXPECT_EQ(written(c.entries, 1 << 16), expected) << c.name;
    }
}

// What `list --json` prints is the tree's text of the entries as the diary
// reads them, with one line break after it.
TEST(EntryJson, ListCommandPrintsTheTreesTextOfTheStoredEntries) {
    const QString home = test::homePath() + QStringLiteral("/entry-json-home");
    QDir().mkpath(home);
    const QStringList environment = test::homeEnvironment(home);
    QList<DiaryEntry> stored;
    {
        // This has to be the path at which the program looks when HOME is this folder; otherwise
        // it would list another diary.
        DiaryDatabase database(home + QStringLiteral("/Documents/velmora/db/diary.db"));
        DiaryEntry active = bareEntry();
        active.id = QStringLiteral("11111111-0000-4000-8000-000000000003");
        // Without its trashed time the bare entry counts as active. That gives two active entries
        // and one in the trash, and the new id keeps it apart from the trashed one.
        active.trashedAt.reset();
        test::await(database.insertEntries({richEntry(), active, bareEntry()}));
        stored = test::await(database.listEntries());
        const QList<DiaryEntry> trashed = test::await(database.listTrashedEntries());
        ASSERT_EQ(stored.size(), 2);
        ASSERT_EQ(trashed.size(), 1);
        // Closed before the program starts, so the runs below open a diary that this process has
        // finished writing.
        test::await(database.close());

        const test::ProgramRun list =
            test::runProgram({QStringLiteral("list"), QStringLiteral("--json")}, environment);
        ASSERT_EQ(list.status, 0) << list.err.toStdString();
        EXPECT_EQ(list.out.toStdString(), entriesToJson(stored).dump(2) + "\n");

        const test::ProgramRun trash = test::runProgram(
            {QStringLiteral("list"), QStringLiteral("--trash"), QStringLiteral("--json")},
            environment);
        ASSERT_EQ(trash.status, 0) << trash.err.toStdString();
        EXPECT_EQ(trash.out.toStdString(), entriesToJson(trashed).dump(2) + "\n");
    }
}
