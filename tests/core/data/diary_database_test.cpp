/*
 * Exercises DiaryDatabase through awaited calls on real files: round trips, rollback, upgrades of
 * older files, damaged or read-only files, and closing. A test either lets the database create its
 * file or first writes one with plain SQL or raw bytes, then calls the database and checks what
 * comes back. The fixture clears the default directory first, so a test finds only what it wrote
 * itself. Where the calls can't show a detail, such as the stored version or leftover attachment
 * rows, the test closes the database and looks through a raw SQLite connection.
 */
#include "core/data/diary_database.h"
#include "core/container/app_container.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/data/diary_data_providers.h"

#include "await_support.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <SQLiteCpp/SQLiteCpp.h>
#include <qcoro/qcorofuture.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

using namespace velmora;

namespace {

using velmora::test::await;

// Only addedAt gets a fixed time here; capturedAt, durationLabel and location stay unset, so a
// test that needs them sets them itself and the others can check that they read back as absent.
DiaryMedia media(const QString& id, MediaType type, const QString& path, MediaOrigin origin) {
    DiaryMedia m;
    m.id = id;
    m.type = type;
    m.path = path;
    m.origin = origin;
    m.addedAt = QDateTime::fromMSecsSinceEpoch(2000);
    return m;
}

// Only the id of the mood is swapped, so an entry made with "angry" or "custom_gone" still carries
// the emoji and label of "happy". Tests that read another mood back therefore depend on the stored
// id, not on the rest of this object. The id need not exist in any mood library.
DiaryEntry entry(const QString& id, qint64 createdAt, const QString& moodId = "happy") {
    DiaryEntry e;
    e.id = id;
    e.title = "Title " + id;
    e.content = "Body";
    e.mood = *DiaryMood::byId("happy");
    e.mood.id = moodId;
    e.createdAt = QDateTime::fromMSecsSinceEpoch(createdAt);
    e.tags = {"#a", "#b"};
    return e;
}

// Writes the database file with plain SQL, the way older versions left it.
void runSql(const QStringList& statements) {
    const QString path = DiaryDatabase::defaultPath();
    // SQLite creates a missing file but not a missing directory, so the directory has to come
    // first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // The connection closes when the function returns, so the rows are on disk before the test
    // goes on. A statement that fails throws and ends the test.
    for (const auto& sql : statements) db.exec(sql.toStdString());
}

QStringList ids(const QList<DiaryEntry>& entries) {
    QStringList result;
    for (const auto& e : entries) result << e.id;
    return result;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Turns the outcome of a call into text that can be compared. A DiaryDatabaseError gives its bare
// message, any other standard exception gets a prefix, and a call that returns gives "no failure".
// An exact comparison thus checks the exception type together with the message.
template <class Fn>
std::string failureText(Fn&& fn) {
    try {
        fn();
    } catch (const DiaryDatabaseError& error) {
        return error.what();
    } catch (const std::exception& error) {
        return std::string("unexpected type: ") + error.what();
    }
    return "no failure";
}

// Tests normally run one per process; this keeps them apart when they share one.
class DiaryDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Removing the whole directory also takes away journal files beside the database, which
        // SQLite could otherwise apply to a new file of the same name.
        QDir(QFileInfo(DiaryDatabase::defaultPath()).absolutePath()).removeRecursively();
    }
};

}  // namespace

TEST_F(DiaryDatabaseTest, NewDatabaseHasBuiltInMoodsNoTagsAndVersionSeven) {
    DiaryDatabase db;
    const auto moods = await(db.listMoodLibrary());
    // A fatal check, because the loop below indexes five elements.
    ASSERT_EQ(moods.size(), 5);
    const QStringList expected{"happy", "calm", "neutral", "sad", "angry"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(moods[i].id, expected[i]);
        EXPECT_EQ(moods[i].sortOrder, i);
        EXPECT_TRUE(moods[i].isDefault);
        EXPECT_TRUE(moods[i].label.isEmpty());
    }
    EXPECT_TRUE(await(db.listTagLibrary()).isEmpty());
    // Closed first so that the raw connection below reads a finished file. The version number is
    // stored in the file itself and is visible to any connection.
    await(db.close());
    SQLite::Database raw(DiaryDatabase::defaultPath().toStdString());
    EXPECT_EQ(raw.execAndGet("PRAGMA user_version;").getInt(), 7);
    EXPECT_TRUE(DiaryDatabase::defaultPath().endsWith("/velmora/db/diary.db"));
}

TEST_F(DiaryDatabaseTest, EntriesRoundTripInOrderWithAttachmentsAndAnalysis) {
    DiaryDatabase db;
    DiaryEntry first = entry("old", 1000);
    first.location = QString("Paris");
    // The ids are deliberately out of alphabetical order, so reading back m2, m1, m3 shows that
    // attachments keep the order of the list and are not sorted by id.
    first.media = {media("m2", MediaType::video, "/v.mp4", MediaOrigin::recorded),
                   media("m1", MediaType::image, "/i.jpg", MediaOrigin::imported),
                   media("m3", MediaType::audio, "/a.m4a", MediaOrigin::recorded)};
    first.media[0].capturedAt = QDateTime::fromMSecsSinceEpoch(1500);
    first.media[2].durationLabel = QString("01:05");
    DiaryEntryAiAnalysis analysis;
    analysis.overviewText = "Overview";
    analysis.suggestedTags = {"x"};
    first.aiAnalysis = analysis;
    await(db.insertEntry(first));
    await(db.insertEntry(entry("new", 3000)));
    // Trashed entries are inserted oldest first and expected newest first: "tb" (trashed at 9500)
    // comes before "ta" (9000).
    DiaryEntry trashedA = entry("ta", 100);
    trashedA.trashedAt = QDateTime::fromMSecsSinceEpoch(9000);
    DiaryEntry trashedB = entry("tb", 200);
    trashedB.trashedAt = QDateTime::fromMSecsSinceEpoch(9500);
    await(db.insertEntry(trashedA));
    await(db.insertEntry(trashedB));

    const auto active = await(db.listEntries());
    // "old" was inserted first but has the smaller createdAt (1000 against 3000), so the result is
    // newest first, not insertion order. The checks below rely on this when they take index 1.
    EXPECT_EQ(ids(active), QStringList({"new", "old"}));
    EXPECT_EQ(ids(await(db.listTrashedEntries())), QStringList({"tb", "ta"}));

    const DiaryEntry& read = active[1];
    EXPECT_EQ(read.title, "Title old");
    EXPECT_EQ(read.location, QString("Paris"));
    EXPECT_EQ(read.createdAt.toMSecsSinceEpoch(), 1000);
    // The same instant could come back in UTC and still pass the millisecond check, so the time
    // zone form is checked separately.
    EXPECT_EQ(read.createdAt.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(read.tags, QStringList({"#a", "#b"}));
    EXPECT_EQ(read.mood.emoji, "😄");
    ASSERT_TRUE(read.aiAnalysis.has_value());
    EXPECT_EQ(read.aiAnalysis->overviewText, "Overview");
    ASSERT_EQ(read.media.size(), 3);
    EXPECT_EQ(read.media[0].id, "m2");
    EXPECT_EQ(read.media[0].capturedAt->toMSecsSinceEpoch(), 1500);
    EXPECT_EQ(read.media[1].origin, MediaOrigin::imported);
    EXPECT_EQ(read.media[2].type, MediaType::audio);
    EXPECT_EQ(read.media[2].durationLabel, QString("01:05"));
    EXPECT_EQ(read.media[2].addedAt->toMSecsSinceEpoch(), 2000);
    // An unset optional must come back unset, not as an empty string.
    EXPECT_FALSE(read.media[2].location.has_value());
}

// Written in one go, each row gets its own values only: what one entry or
// attachment has and the next lacks is not carried over to the next.
TEST_F(DiaryDatabaseTest, EntriesWrittenTogetherKeepOnlyTheirOwnValues) {
    DiaryDatabase db;
    // The entry with every optional value is written first, since a leftover value could only show
    // up in rows written after it. Its mood differs from the others for the same reason.
    DiaryEntry rich = entry("rich", 3000, "sad");
    rich.location = QString("Paris");
    rich.trashedAt = QDateTime::fromMSecsSinceEpoch(9000);
    DiaryEntryAiAnalysis analysis;
    analysis.overviewText = "Overview";
    rich.aiAnalysis = analysis;
    rich.media = {media("r1", MediaType::audio, "/a.m4a", MediaOrigin::recorded)};
    rich.media[0].durationLabel = QString("01:05");
    rich.media[0].capturedAt = QDateTime::fromMSecsSinceEpoch(1500);
    rich.media[0].location = QString("Lyon");
    DiaryEntry bare = entry("bare", 2000);
    bare.tags = {};
    bare.media = {media("b1", MediaType::image, "/i.jpg", MediaOrigin::imported)};
    // The helper fills addedAt, so it is cleared here; otherwise the time left from "r1" would be
    // the same 2000 and could not be told apart.
    bare.media[0].addedAt.reset();
    DiaryEntry none = entry("none", 1000);
    // The order matters: "bare" follows "rich" with an attachment that lacks its optional values,
    // and "none" follows with no attachments at all.
    await(db.insertEntries({rich, bare, none}));

    const auto trashed = await(db.listTrashedEntries());
    ASSERT_EQ(ids(trashed), QStringList({"rich"}));
    EXPECT_EQ(trashed[0].location, QString("Paris"));
    ASSERT_EQ(trashed[0].media.size(), 1);
    EXPECT_EQ(trashed[0].media[0].location, QString("Lyon"));

    const auto active = await(db.listEntries());
    ASSERT_EQ(ids(active), QStringList({"bare", "none"}));
    for (const DiaryEntry& read : active) {
        SCOPED_TRACE(read.id.toStdString());
        EXPECT_EQ(read.mood.id, "happy");
        EXPECT_FALSE(read.location.has_value());
        EXPECT_FALSE(read.trashedAt.has_value());
        EXPECT_FALSE(read.aiAnalysis.has_value());
    }
    EXPECT_TRUE(active[0].tags.isEmpty());
    // "none" has tags again after the empty list of "bare", so an empty value must not carry over
    // either.
    EXPECT_EQ(active[1].tags, QStringList({"#a", "#b"}));
    ASSERT_EQ(active[0].media.size(), 1);
    const DiaryMedia& photo = active[0].media[0];
    EXPECT_EQ(photo.id, "b1");
    EXPECT_EQ(photo.type, MediaType::image);
    EXPECT_EQ(photo.origin, MediaOrigin::imported);
    EXPECT_FALSE(photo.durationLabel.has_value());
    EXPECT_FALSE(photo.capturedAt.has_value());
    EXPECT_FALSE(photo.addedAt.has_value());
    EXPECT_FALSE(photo.location.has_value());
    EXPECT_TRUE(active[1].media.isEmpty());
}

// A database whose owner syncs it keeps its journal in memory, which must
// still undo a failed transaction.
TEST_F(DiaryDatabaseTest, FailingWriteRollsBackTheWholeEntry) {
    for (const auto durability :
         {DiaryDatabase::Durability::eachTransaction, DiaryDatabase::Durability::syncedByOwner}) {
        SCOPED_TRACE(static_cast<int>(durability));
        // The two rounds use different files, so the second does not depend on what the first left
        // behind.
        DiaryDatabase db(durability == DiaryDatabase::Durability::eachTransaction
                             ? QString()
                             : QDir::homePath() + "/staging/diary.db",
                         durability);
        DiaryEntry e = entry("e", 1000);
        // Two attachments share one id, so the second cannot be stored. The entry and its first
        // attachment must then vanish as well, which the empty list below confirms.
        e.media = {media("same", MediaType::image, "/1.jpg", MediaOrigin::imported),
                   media("same", MediaType::image, "/2.jpg", MediaOrigin::imported)};
        EXPECT_THROW(await(db.insertEntry(e)), DiaryDatabaseError);
        EXPECT_TRUE(await(db.listEntries()).isEmpty());

        // The remaining attachment reuses the id "same", so this insert succeeds only if the
        // failed attempt left no attachment row behind.
        e.media.removeLast();
        await(db.insertEntry(e));
        DiaryEntry changed = e;
        changed.title = "Changed";
        // An update that fails on its attachments must undo both halves: the new title and the
        // replacement of the old attachment. The checks below look for "Title e" and "/1.jpg".
        changed.media = {media("dup", MediaType::image, "/x.jpg", MediaOrigin::imported),
                         media("dup", MediaType::image, "/y.jpg", MediaOrigin::imported)};
        EXPECT_THROW(await(db.updateEntry(changed)), DiaryDatabaseError);
        const auto after = await(db.listEntries());
        ASSERT_EQ(after.size(), 1);
        EXPECT_EQ(after[0].title, "Title e");
        ASSERT_EQ(after[0].media.size(), 1);
        EXPECT_EQ(after[0].media[0].path, "/1.jpg");
        // The connection is still usable after the rollback.
        await(db.deleteEntry("e"));
        EXPECT_TRUE(await(db.listEntries()).isEmpty());
    }
}

TEST_F(DiaryDatabaseTest, VersionThreeFileOpensWithoutLoss) {
    // A real file is needed, because the upgrade is expected to take the capture time of a video
    // from the file's modification time.
    const QString video = QDir(velmora::test::homePath()).filePath("old.mp4");
    {
        QFile file(video);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("v");
    }
    // A version 3 layout: entries have no tags or trash column, and attachments have no origin or
    // times. The three attachments cover a path that doesn't exist, a video that does, and a type
    // name the program doesn't know.
    runSql({
        "CREATE TABLE diary_entries (id TEXT PRIMARY KEY, title TEXT NOT NULL, content TEXT NOT "
        "NULL, "
        "mood TEXT NOT NULL, created_at INTEGER NOT NULL, location TEXT);",
        "CREATE TABLE diary_media (id TEXT PRIMARY KEY, diary_id TEXT NOT NULL, type TEXT NOT "
        "NULL, "
        "path TEXT NOT NULL, FOREIGN KEY (diary_id) REFERENCES diary_entries (id) ON DELETE "
        "CASCADE);",
        "INSERT INTO diary_entries VALUES ('e1', 'Old', 'Text', 'sad', 5000, 'Home');",
        "INSERT INTO diary_media VALUES ('m1', 'e1', 'image', '/gone.jpg');",
        "INSERT INTO diary_media VALUES ('m2', 'e1', 'video', '" + video + "');",
        "INSERT INTO diary_media VALUES ('m3', 'e1', 'sticker', '/s.bin');",
        "PRAGMA user_version = 3;",
    });

    DiaryDatabase db;
    const auto entries = await(db.listEntries());
    ASSERT_EQ(entries.size(), 1);
    const DiaryEntry& e = entries[0];
    EXPECT_EQ(e.title, "Old");
    EXPECT_EQ(e.location, QString("Home"));
    EXPECT_EQ(e.mood.id, "sad");
    EXPECT_TRUE(e.tags.isEmpty());
    EXPECT_FALSE(e.trashedAt.has_value());
    ASSERT_EQ(e.media.size(), 3);
    for (const auto& m : e.media) EXPECT_EQ(m.origin, MediaOrigin::unknown);
    // "/gone.jpg" has no file to take a time from, so the capture time stays unset and the
    // attachment is still kept.
    EXPECT_FALSE(e.media[0].capturedAt.has_value());
    ASSERT_TRUE(e.media[1].capturedAt.has_value());
    EXPECT_EQ(*e.media[1].capturedAt, QFileInfo(video).lastModified());
    // The unknown type "sticker" reads as an image instead of making the entry unreadable.
    EXPECT_EQ(e.media[2].type, MediaType::image);
    EXPECT_EQ(await(db.listMoodLibrary()).size(), 5);
    await(db.close());

    SQLite::Database raw(DiaryDatabase::defaultPath().toStdString());
    EXPECT_EQ(raw.execAndGet("PRAGMA user_version;").getInt(), 7);
    // Rows from before the column existed end up with an empty JSON list, not with null.
    EXPECT_EQ(raw.execAndGet("SELECT tags_json FROM diary_entries;").getString(), "[]");
}

TEST_F(DiaryDatabaseTest, OlderFileSeedsTheTagLibraryFromItsEntries) {
    // The tags cover a missing "#", surrounding spaces, a repeat in another case, a trashed entry
    // and a blank column. "Work" and "#work" merge into "#Work", " life " becomes "#life", and
    // "#Trip" occurs only in the trashed entry "b", so trashed entries count too.
    runSql({
        "CREATE TABLE diary_entries (id TEXT PRIMARY KEY, title TEXT NOT NULL, content TEXT NOT "
        "NULL, "
        "mood TEXT NOT NULL, created_at INTEGER NOT NULL, location TEXT, trashed_at INTEGER, "
        "tags_json TEXT);",
        R"(INSERT INTO diary_entries VALUES ('a', 't', 'c', 'happy', 1, NULL, NULL, '["Work", " life "]');)",
        R"(INSERT INTO diary_entries VALUES ('b', 't', 'c', 'happy', 2, NULL, 5, '["#work", "#Trip"]');)",
        "INSERT INTO diary_entries VALUES ('c', 't', 'c', 'happy', 3, NULL, NULL, '  ');",
        "PRAGMA user_version = 5;",
    });
    DiaryDatabase db;
    QStringList tags = await(db.listTagLibrary());
    // Sorted here so that the check covers the contents of the library and not its order.
    tags.sort(Qt::CaseInsensitive);
    EXPECT_EQ(tags, QStringList({"#life", "#Trip", "#Work"}));

    // "WORK" matches the stored "#Work" regardless of case and keeps the old spelling, while "new"
    // is added as "#new". Three tags therefore become four.
    await(db.upsertTagLibrary({"WORK", "new"}));
    tags = await(db.listTagLibrary());
    EXPECT_TRUE(tags.contains("#Work"));
    EXPECT_FALSE(tags.contains("#WORK"));
    EXPECT_TRUE(tags.contains("#new"));
    EXPECT_EQ(tags.size(), 4);
}

TEST_F(DiaryDatabaseTest, MalformedJsonColumnsReadAsNoTagsAndNoAnalysis) {
    DiaryDatabase db;
    // This first call makes sure the file and its tables exist before runSql inserts rows through
    // a second connection.
    await(db.listEntries());
    struct Row {
        const char* tags;
        const char* analysis;
        QStringList expectedTags;
        bool hasAnalysis;
    };
    // The rows cover text that isn't JSON, JSON of the wrong kind, a list with mixed values and
    // blank columns. From the mixed list only the string "#x" survives. An analysis with a blank
    // overview and no suggested tags counts as none. The last row uses the key "overviewText"
    // where the third uses "overview_text".
    const Row rows[] = {
        {"not json", "garbage{", {}, false},
        {R"({"a":1})", "[1, 2]", {}, false},
        {R"([1, "#x", null])", R"({"overview_text":"  ","suggested_tags":[]})", {"#x"}, false},
        {"[]", "   ", {}, false},
        {R"(["#y"])", R"({"overviewText":"Fine"})", {"#y"}, true},
    };
    QStringList statements;
    int i = 0;
    for (const auto& row : rows) {
        // created_at falls from 1000 to 996 as i grows, so the newest-first listing returns the
        // rows in the order of the array and both can share one index. Single quotes are doubled
        // as SQL text requires.
        statements
            << QString(
                   "INSERT INTO diary_entries (id, title, content, mood, created_at, tags_json, "
                   "ai_analysis_json) VALUES ('r%1', 't', 'c', 'happy', %2, '%3', '%4');")
                   .arg(i)
                   .arg(1000 - i)
                   .arg(QString(row.tags).replace("'", "''"))
                   .arg(QString(row.analysis).replace("'", "''"));
        ++i;
    }
    runSql(statements);
    const auto entries = await(db.listEntries());
    ASSERT_EQ(entries.size(), 5);
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(entries[r].tags, rows[r].expectedTags) << r;
        EXPECT_EQ(entries[r].aiAnalysis.has_value(), rows[r].hasAnalysis) << r;
    }
}

TEST_F(DiaryDatabaseTest, UnknownMoodFallsBackToTheLibraryNeutral) {
    DiaryDatabase db;
    // The blank emoji is read back as 🙂 and the label is trimmed to "Meh". The changed label shows
    // below that the fallback uses the saved library and not the built-in mood.
    await(db.saveMood(DiaryMood::byId("neutral")->copyWith("  ", "  Meh  ")));
    await(db.insertEntry(entry("e", 1, "custom_gone")));
    await(db.insertEntry(entry("f", 2, "angry")));
    const auto entries = await(db.listEntries());
    // Newest first puts "f" (created at 2) at index 0 and "e" with the unknown mood at index 1.
    EXPECT_EQ(entries[1].mood.id, "neutral");
    EXPECT_EQ(entries[1].mood.label, "Meh");
    EXPECT_EQ(entries[1].mood.emoji, "🙂");
    EXPECT_EQ(entries[0].mood.id, "angry");
}

TEST_F(DiaryDatabaseTest, ReplacingMoodLibraryMovesOrphanedEntriesToNeutral) {
    DiaryDatabase db;
    await(db.insertEntry(entry("uses-sad", 1, "sad")));
    DiaryEntry trashed = entry("trashed-custom", 2, "custom_x");
    trashed.trashedAt = QDateTime::fromMSecsSinceEpoch(10);
    await(db.insertEntry(trashed));
    await(db.insertEntry(entry("uses-happy", 3, "happy")));

    // This library drops "sad" and never had "custom_x", so the entries using them must move to
    // "neutral". "happy" stays, and its entry must not change.
    QList<DiaryMood> library{*DiaryMood::byId("happy"), *DiaryMood::byId("neutral")};
    library << DiaryMood{"custom_y", "", "Mine", false, 7};
    await(db.replaceMoodLibrary(library));

    const auto moods = await(db.listMoodLibrary());
    ASSERT_EQ(moods.size(), 3);
    // "custom_y" was given an empty emoji and gets the default one.
    EXPECT_EQ(moods[2].emoji, "🙂");
    const auto active = await(db.listEntries());
    EXPECT_EQ(active[0].mood.id, "happy");
    EXPECT_EQ(active[1].mood.id, "neutral");
    EXPECT_EQ(await(db.listTrashedEntries())[0].mood.id, "neutral");

    // A repeated id fails and leaves the library as it was.
    EXPECT_THROW(await(db.replaceMoodLibrary({*DiaryMood::byId("sad"), *DiaryMood::byId("sad")})),
                 DiaryDatabaseError);
    // Still three moods: the failed replacement must not have removed the old library before it
    // stopped.
    EXPECT_EQ(await(db.listMoodLibrary()).size(), 3);

    await(db.resetMoodLibraryToDefaults());
    EXPECT_EQ(await(db.listMoodLibrary()).size(), 5);
}

TEST_F(DiaryDatabaseTest, DeletingAnEntryRemovesItsAttachmentRows) {
    DiaryDatabase db;
    DiaryEntry e = entry("e", 1);
    e.media = {media("m", MediaType::image, "/i.jpg", MediaOrigin::imported)};
    await(db.insertEntry(e));
    await(db.deleteEntry("e"));
    await(db.close());
    // Attachment rows without an entry would not appear in any entry listing, so they are counted
    // directly.
    SQLite::Database raw(DiaryDatabase::defaultPath().toStdString());
    EXPECT_EQ(raw.execAndGet("SELECT COUNT(*) FROM diary_media;").getInt(), 0);
}

TEST_F(DiaryDatabaseTest, UpdatingAnEntryWhoseRowIsGoneFailsAndWritesNothing) {
    DiaryDatabase db;
    await(db.insertEntry(entry("kept", 1000)));
    // Both rounds must give the same message. Without attachments, only the update of the entry
    // row can reveal that the row is gone.
    for (bool withMedia : {false, true}) {
        DiaryEntry gone = entry("gone", 2000);
        if (withMedia) gone.media = {media("m", MediaType::image, "/i.jpg", MediaOrigin::imported)};
        const std::string text = failureText([&] { await(db.updateEntry(gone)); });
        EXPECT_NE(text.find("no longer exists"), std::string::npos) << withMedia << ": " << text;
        EXPECT_EQ(ids(await(db.listEntries())), QStringList({"kept"}));
    }

    // A row that is there still takes the change.
    DiaryEntry kept = entry("kept", 1000);
    kept.title = "Changed";
    await(db.updateEntry(kept));
    EXPECT_EQ(await(db.listEntries())[0].title, "Changed");
    await(db.close());
    SQLite::Database raw(DiaryDatabase::defaultPath().toStdString());
    // Neither the failed update with attachment "m" nor the successful one may leave an attachment
    // row.
    EXPECT_EQ(raw.execAndGet("SELECT COUNT(*) FROM diary_media;").getInt(), 0);
}

TEST_F(DiaryDatabaseTest, FileThatIsNotSqliteFailsClearlyAndIsLeftAlone) {
    const QString path = DiaryDatabase::defaultPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // 42 bytes repeated 40 times make 1680, well past the 100-byte header that SQLite checks to
    // recognise its files.
    const QByteArray garbage =
        QByteArray("This is my shopping list, not a database.\n").repeated(40);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    DiaryDatabase db;
    // A read and then a write are tried on the same object, so the failure has to be reported
    // again on the second call.
    EXPECT_NE(failureText([&] { await(db.listEntries()); }).find("not an SQLite database"),
              std::string::npos);
    EXPECT_NE(
        failureText([&] { await(db.insertEntry(entry("e", 1))); }).find("not an SQLite database"),
        std::string::npos);
    EXPECT_EQ(fileBytes(path), garbage);
}

namespace {
// Root ignores permission bits, so the file is made immutable there instead.
class ReadOnlyFile {
public:
    // Takes away write permission for as long as this object lives. The immutable flag is tried
    // only for root, and a failure there is not an error but shows up through effective().
    explicit ReadOnlyFile(const QString& path) : m_path(path.toStdString()) {
        ::chmod(m_path.c_str(), 0444);
        if (::geteuid() == 0) m_immutable = setImmutable(true);
    }
    // The flag has to go first, because an immutable file refuses a change of its mode, and it
    // would also refuse to be deleted by a later SetUp.
    ~ReadOnlyFile() {
        if (m_immutable) setImmutable(false);
        ::chmod(m_path.c_str(), 0644);
    }
    // For root the access check can succeed despite the mode bits, so the flag decides there.
    bool effective() const { return ::access(m_path.c_str(), W_OK) != 0 || m_immutable; }

private:
    // Reads the current flags and changes just one bit, so the file's other attributes survive.
    // Opening for reading is enough, and has to be, since an immutable file can't be opened for
    // writing. Returns false where the file system or the process's privileges don't allow the
    // flag.
    bool setImmutable(bool on) {
        const int fd = ::open(m_path.c_str(), O_RDONLY);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }
    std::string m_path;
    // True only if the flag was really set, so the destructor clears nothing it didn't set.
    bool m_immutable = false;
};
}  // namespace

TEST_F(DiaryDatabaseTest, ReadOnlyFileFailsClearlyAndIsLeftAlone) {
    {
        // The inner scope destroys this database before the bytes are taken and the file is
        // locked.
        DiaryDatabase db;
        await(db.insertEntry(entry("e", 1)));
    }
    const QString path = DiaryDatabase::defaultPath();
    const QByteArray before = fileBytes(path);
    ReadOnlyFile readOnly(path);
    if (!readOnly.effective()) GTEST_SKIP() << "cannot make a file read-only here";
    DiaryDatabase db;
    // The test accepts the error from either call, as it doesn't fix whether a read-only file is
    // refused when opened or when first written.
    EXPECT_NE(failureText([&] {
                  await(db.listEntries());
                  await(db.insertEntry(entry("f", 2)));
              }).find("read-only"),
              std::string::npos);
    EXPECT_EQ(fileBytes(path), before);
}

TEST_F(DiaryDatabaseTest, DisposingTheEntryStopsTheWorkerEvenWhileTheObjectIsHeld) {
    // Declared outside the block so that the object outlives both its container entry and the
    // container.
    std::shared_ptr<DiaryDatabase> held;
    {
        AppContainer container;
        held = container.read(diaryDatabaseProvider);
        EXPECT_EQ(await(held->listMoodLibrary()).size(), 5);
        auto pending = held->listTagLibrary();  // posted before disposal: still answered
        // Disposes the provider's entry while "held" still owns the object, so the closing can't
        // come from the last reference going away.
        container.invalidate(diaryDatabaseProvider);
        EXPECT_TRUE(await(std::move(pending)).isEmpty());
        // The next use opens the file afresh.
        EXPECT_NE(container.read(diaryDatabaseProvider).get(), held.get());
    }
    EXPECT_NE(failureText([&] { await(held->listEntries()); }).find("closed"), std::string::npos);
}

TEST_F(DiaryDatabaseTest, ClosedDatabaseRefusesEveryCallAndLeavesTheFileAlone) {
    DiaryDatabase db;
    await(db.insertEntry(entry("kept", 1000)));
    await(db.close());
    const QString path = DiaryDatabase::defaultPath();
    // Read after close(), so any later difference comes from one of the refused calls.
    const QByteArray before = fileBytes(path);

    DiaryEntry changed = entry("kept", 1000);
    changed.title = "Changed";
    // The calls are stored and run later in the loop, each with a name for the failure output. A
    // new method that touches the file belongs in this list.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"listEntries", [&] { await(db.listEntries()); }},
        {"listTrashedEntries", [&] { await(db.listTrashedEntries()); }},
        {"insertEntry", [&] { await(db.insertEntry(entry("new", 2000))); }},
        {"updateEntry", [&] { await(db.updateEntry(changed)); }},
        {"deleteEntry", [&] { await(db.deleteEntry("kept")); }},
        {"listMoodLibrary", [&] { await(db.listMoodLibrary()); }},
        {"saveMood", [&] { await(db.saveMood(*DiaryMood::byId("sad"))); }},
        {"replaceMoodLibrary", [&] { await(db.replaceMoodLibrary({})); }},
        {"listTagLibrary", [&] { await(db.listTagLibrary()); }},
        {"upsertTagLibrary", [&] { await(db.upsertTagLibrary({"#new"})); }},
    };
    for (const auto& [name, call] : calls) {
        // Compares the whole message, so an error of another type fails as well because of its
        // prefix.
        EXPECT_EQ(failureText(call), "The diary database is closed.") << name;
    }
    EXPECT_EQ(fileBytes(path), before);
}

// A start reads the attachments' paths on a connection of its own while the
// window's first read opens the file: opening a file that is up to date writes
// nothing, so it never waits for that reader.
TEST_F(DiaryDatabaseTest, OpeningAnUpToDateFileWaitsForNoOtherReader) {
    {
        DiaryDatabase db;
        DiaryEntry untagged = entry("e", 1);
        untagged.tags = {};  // tags would be copied into the tag library once
        await(db.insertEntry(untagged));
        await(db.close());
    }
    SQLite::Database reader(DiaryDatabase::defaultPath().toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement reading(reader, "SELECT id FROM diary_entries;");
    // The statement stays on its first row and keeps a read lock. With a rollback journal, a
    // commit from another connection would have to wait for it, so a write during opening would
    // surface as a failure below.
    ASSERT_TRUE(reading.executeStep());  // its read lasts until it is reset
    DiaryDatabase db;
    // The inner check reports a wrong list by itself, while a lock error arrives as text and fails
    // the outer comparison.
    EXPECT_EQ(failureText([&] { EXPECT_EQ(ids(await(db.listEntries())), QStringList{"e"}); }),
              "no failure");
}
