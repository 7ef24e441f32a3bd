/*
 * Tests moving a whole diary between computers: exporting it to a package folder with a manifest
 * and media files, and importing such a package in place of the diary already there. Most tests
 * seed a diary in a temporary data root, build or export a package, import it, then open a new
 * DiaryDatabase to read the outcome, because an import closes the live one. Failure tests compare
 * snapshots of the data root from before and after, so a refused or broken import must leave each
 * file as it was. BadPackageTest runs that check over a table of faulty packages.
 */
#include "core/migration/diary_migration_service.h"

#include "core/container/app_container.h"
#include "core/data/diary_data_providers.h"
#include "core/data/diary_database.h"
#include "core/domain/diary_time.h"
#include "core/migration/diary_migration_providers.h"
#include "core/platform/local_storage_service.h"

#include "migration_fixture.h"

#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <atomic>

#include <qcoro/qcorofuture.h>

#include "await_support.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

// Describes a file without creating it, so a test can also refer to one that does not exist. The
// fixed addedAt is the value that turns up in the expected manifest.
DiaryMedia mediaFile(const QString& id, MediaType type, const QString& path,
                     MediaOrigin origin = MediaOrigin::imported) {
    DiaryMedia media;
    media.id = id;
    media.type = type;
    media.path = path;
    media.origin = origin;
    media.addedAt = QDateTime::fromMSecsSinceEpoch(1700000000123);
    return media;
}

DiaryEntry diaryEntry(const QString& id, qint64 createdAt, const QString& moodId = "happy") {
    DiaryEntry entry;
    entry.id = id;
    entry.title = "Title " + id;
    entry.content = "Body of " + id;
    // An id outside the defaults gets the same emoji, label and order as the custom mood that
    // seedDiary adds to the library, so "sunny" is the same mood in both places.
    entry.mood = DiaryMood::byId(moodId).value_or(DiaryMood{moodId, "🌞", "Sunny", false, 5});
    entry.createdAt = fromEpochMillis(createdAt);
    entry.tags = {"#walk", "#" + id};
    return entry;
}

struct Diary {
    QList<DiaryEntry> active;
    QList<DiaryEntry> trashed;
    QList<DiaryMood> moods;
    QStringList tags;
};

// Reads the four lists an export needs. They are also what a test compares after an import, so the
// order in which the database returns entries and moods is part of the comparison.
Diary readDiary(DiaryDatabase& database) {
    Diary diary;
    diary.active = await(database.listEntries());
    diary.trashed = await(database.listTrashedEntries());
    diary.moods = await(database.listMoodLibrary());
    diary.tags = await(database.listTagLibrary());
    return diary;
}

// A diary with active and trashed entries, every kind of media (two photos
// of the same name), a custom mood, an AI analysis and places.
Diary seedDiary(const QString& tag) {
    LocalStorageService storage;
    DiaryDatabase database;
    QList<DiaryMood> moods = DiaryMood::defaults();
    // A mood that is not built in, so the round trip fails unless the mood library itself travels.
    moods.append(DiaryMood{"sunny", "🌞", "Sunny", false, 5});
    await(database.replaceMoodLibrary(moods));

    DiaryEntry first = diaryEntry("a-" + tag, 1700000000111, "sunny");
    first.location = QString("Lisbon");
    DiaryEntryAiAnalysis analysis;
    analysis.overviewText = "A calm walk.";
    analysis.suggestedTags = {"walk", "sea"};
    analysis.emotionalSupportText = QString("Well done.");
    analysis.analyzedAt = fromEpochMillis(1700000000999);
    first.aiAnalysis = analysis;
    // One file of each type with a different origin, and each holds the tag in its bytes, so a
    // file mixed up with another or left from the other computer is noticed.
    first.media = {
        mediaFile("img-1", MediaType::image,
                  writeBytes(storage.imagesDirectory() + "/IMG.jpg", "photo one " + tag.toUtf8())),
        mediaFile("aud-1", MediaType::audio,
                  writeBytes(storage.audioDirectory() + "/voice.m4a", "voice " + tag.toUtf8()),
                  MediaOrigin::recorded),
        mediaFile("vid-1", MediaType::video,
                  writeBytes(storage.videoDirectory() + "/clip.mp4", "clip " + tag.toUtf8()),
                  MediaOrigin::captured),
    };
    first.media[1].durationLabel = QString("00:07");
    first.media[2].capturedAt = fromEpochMillis(1700000000555);
    first.media[2].location = QString("Porto");

    DiaryEntry second = diaryEntry("b-" + tag, 1700000500000, "calm");
    // Another IMG.jpg, from a subfolder. Both photos belong in the package's folder for active
    // images, so one of them has to be renamed.
    second.media = {mediaFile(
        "img-2", MediaType::image,
        writeBytes(storage.imagesDirectory() + "/other/IMG.jpg", "photo two " + tag.toUtf8()))};

    DiaryEntry gone = diaryEntry("c-" + tag, 1700000000000, "sad");
    // Makes this the trashed entry, with its files in the trash folders. Each seeded diary
    // therefore has two active entries and one trashed.
    gone.trashedAt = fromEpochMillis(1700000900000);
    gone.media = {
        mediaFile("img-3", MediaType::image,
                  writeBytes(storage.trashImagesDirectory() + "/old.png", "old " + tag.toUtf8())),
        mediaFile("aud-3", MediaType::audio,
                  writeBytes(storage.trashAudioDirectory() + "/old.m4a", "old voice"),
                  MediaOrigin::recorded)};

    for (const auto& entry : {first, second, gone}) await(database.insertEntry(entry));
    // No entry uses "#spare", so a tag list rebuilt from the entries after an import would lack
    // it.
    await(database.upsertTagLibrary({"#walk", "#a-" + tag, "#b-" + tag, "#c-" + tag, "#spare"}));
    // Returns what the database hands back rather than the local objects, so tests compare stored
    // state with stored state.
    Diary diary = readDiary(database);
    // Closed before returning, so that the next user of this data root does not share the files
    // with a connection left open here.
    await(database.close());
    return diary;
}

// Entries as compared across an import: everything but the media paths,
// which are new, and the media files' contents in their place.
struct EntryView {
    QString id, title, content, mood;
    qint64 createdAt;
    std::optional<QString> location;
    std::optional<qint64> trashedAt;
    QStringList tags;
    std::string analysis;
    QStringList media;  // id|type|origin|duration|captured|added|location|bytes
    // The defaulted comparison covers each member, so a field added here is compared without
    // further work.
    bool operator==(const EntryView&) const = default;
};

// The marker keeps an absent value apart from an empty string, which would otherwise look the same
// in the joined text.
QString text(const std::optional<QString>& value) {
    return value.value_or("<none>");
}
QString number(const std::optional<QDateTime>& value) {
    return value ? QString::number(toEpochMillis(*value)) : QString("<none>");
}

QList<EntryView> view(const QList<DiaryEntry>& entries) {
    QList<EntryView> views;
    for (const auto& e : entries) {
        EntryView v{e.id,
                    e.title,
                    e.content,
                    e.mood.id,
                    toEpochMillis(e.createdAt),
                    e.location,
                    toEpochMillis(e.trashedAt),
                    e.tags,
                    e.aiAnalysis ? e.aiAnalysis->toJson().dump() : "",
                    {}};
        // The path is replaced by the bytes found there, so two views match if the files hold the
        // same contents, wherever each computer keeps them.
        for (const auto& m : e.media) {
            v.media << QStringList{m.id,
                                   toName(m.type),
                                   toName(m.origin),
                                   text(m.durationLabel),
                                   number(m.capturedAt),
                                   number(m.addedAt),
                                   text(m.location),
                                   QString::fromUtf8(readBytes(m.path))}
                           .join('|');
        }
        views << v;
    }
    return views;
}

// Found by GoogleTest through the type's namespace and used when a comparison fails; without it
// the report would show raw bytes. It has to stay in the same namespace as EntryView.
void PrintTo(const EntryView& v, std::ostream* os) {
    *os << v.id.toStdString() << " " << v.title.toStdString() << " ["
        << v.media.join(", ").toStdString() << "]";
}

// Puts the library into one line of text in list order, so a changed order shows up as well as a
// changed mood.
QString moodsText(const QList<DiaryMood>& moods) {
    QStringList parts;
    for (const auto& m : moods) {
        parts << QStringList{m.id, m.label, m.emoji, QString::number(m.sortOrder),
                             m.isDefault ? "default" : "own"}
                     .join('/');
    }
    return parts.join(", ");
}

}  // namespace

class DiaryMigrationServiceTest : public MigrationTest {
protected:
    // Exports this computer's diary into folder, as the page does.
    MigrationExportResult exportDiary(const QString& folder,
                                      MigrationProgressCallback progress = {}) {
        // The database is read and closed before the export begins: the service works from the
        // lists passed in and not from an open connection.
        DiaryDatabase database;
        const Diary diary = readDiary(database);
        await(database.close());
        return await(service.exportPackage(diary.active, folder, diary.moods, diary.tags,
                                           diary.trashed, std::move(progress)));
    }

    // Replaces the diary of the current computer. Expect live to be closed afterwards if the
    // import went through; read the result through a new DiaryDatabase.
    MigrationImportResult importInto(const std::shared_ptr<DiaryDatabase>& live,
                                     const QString& package,
                                     MigrationProgressCallback progress = {}) {
        return await(service.importPackage(live, package, std::make_shared<LocalStorageService>(),
                                           std::move(progress)));
    }

    // Copies files in the ordinary way. Tests that need a failing copy build a service of their
    // own with a copy function.
    DiaryMigrationService service;
};

TEST_F(DiaryMigrationServiceTest, RoundTripCarriesEntriesMediaMoodsAndTags) {
    const Diary original = seedDiary("here");
    const MigrationExportResult exported = exportDiary(path("usb"));
    EXPECT_EQ(exported.entryCount, 3);
    EXPECT_TRUE(QFileInfo(exported.path).fileName().startsWith("diary_migration_"));

    // Another computer with a diary of its own and settings that must stay.
    useComputer("there");
    seedDiary("there");
    const QString settings = writeBytes(dataRoot() + "/settings/app_language.json", "{\"x\":1}");
    auto live = std::make_shared<DiaryDatabase>();
    // Opens the live database before the import, so the import has to deal with a connection in
    // use. The seeded diary has two active entries.
    ASSERT_EQ(await(live->listEntries()).size(), 2);

    QList<MigrationProgress> progress;
    QSet<QThread*> progressThreads;
    // Appends without a lock, which holds because the callback runs on the thread of the test; the
    // check on progressThreads below confirms it.
    const MigrationImportResult imported = importInto(live, exported.path, [&](const auto& p) {
        progress << p;
        progressThreads << QThread::currentThread();
    });
    EXPECT_EQ(imported.entryCount, 3);

    // Opened after the import, so it reads what is on disk and nothing the old connection may have
    // kept.
    DiaryDatabase fresh;
    const Diary after = readDiary(fresh);
    EXPECT_EQ(view(after.active), view(original.active));
    EXPECT_EQ(view(after.trashed), view(original.trashed));
    EXPECT_EQ(moodsText(after.moods), moodsText(original.moods));
    // Compared as sets: the tags must be the same, while their order is left open.
    EXPECT_EQ(QSet<QString>(after.tags.begin(), after.tags.end()),
              QSet<QString>(original.tags.begin(), original.tags.end()));
    // The files live in this computer's media folders by state and type,
    // and keep the package's names (IMG.jpg and IMG_2.jpg).
    const QString media = dataRoot() + "/user_data";
    QStringList paths;
    for (const auto& e : after.active + after.trashed)
        for (const auto& m : e.media) paths << QDir(media).relativeFilePath(m.path);
    paths.sort();
    EXPECT_EQ(paths.join(", "),
              "diary/audio/voice.m4a, diary/images/IMG.jpg, diary/images/IMG_2.jpg, "
              "diary/video/clip.mp4, trash/audio/old.m4a, trash/images/old.png");
    // Settings lie beside the replaced folders and must come through with their bytes unchanged.
    EXPECT_EQ(readBytes(settings), "{\"x\":1}");
    EXPECT_TRUE(backups().isEmpty());
    // The live database stays closed: nothing can write into the new files.
    EXPECT_EQ(failureText([&] { await(live->insertEntry(diaryEntry("late", 1))); }),
              "The diary database is closed.");

    EXPECT_EQ(progressThreads, QSet<QThread*>({QThread::currentThread()}));
    QList<MigrationProgress> copies;
    for (const auto& p : progress)
        if (p.phase == MigrationPhase::copyingPackageMedia) copies << p;
    // An ASSERT, since last() on an empty list is not allowed.
    ASSERT_FALSE(copies.isEmpty());
    // Three files from the first entry, one from the second and two from the trashed one make six.
    EXPECT_EQ(copies.last().filesDone, 6);
    EXPECT_EQ(copies.last().filesTotal, 6);
    EXPECT_EQ(progress.last().phase, MigrationPhase::finishing);
}

TEST_F(DiaryMigrationServiceTest, ManifestHasItsKeysInOrderAndNullsForWhatIsAbsent) {
    DiaryEntry active = diaryEntry("e1", 1700000000111, "calm");
    active.tags = {"#walk"};
    // The second file is not created. It must be missing from the manifest, and media_count is 2
    // although the entries name three files.
    active.media = {mediaFile("m1", MediaType::audio, writeBytes(path("store/v.m4a"), "v"),
                              MediaOrigin::recorded),
                    mediaFile("m2", MediaType::image, path("store/gone.jpg"))};
    // Turns added_at into null for this file; the video keeps its time, so both forms appear in
    // the expected text.
    active.media[0].addedAt.reset();
    DiaryEntry trashed = diaryEntry("e2", 1700000000222, "sad");
    trashed.tags = {};
    trashed.location = QString("Home");
    trashed.trashedAt = fromEpochMillis(1700000000333);
    DiaryEntryAiAnalysis analysis;
    analysis.overviewText = "Fine.";
    // Just the overview is filled in, so the other fields of the analysis must be written as null
    // or an empty list rather than left out.
    trashed.aiAnalysis = analysis;
    trashed.media = {mediaFile("m3", MediaType::video, writeBytes(path("store/c.mp4"), "c"))};

    const auto result = await(service.exportPackage(
        {active}, path("out"), {*DiaryMood::byId("calm")}, {"#walk"}, {trashed}));
    const QString manifest = QString::fromUtf8(readBytes(result.path + "/manifest.json"));
    // Pins the form of the export time, local date and time with milliseconds, while leaving its
    // value open.
    static const QRegularExpression exportedAt(
        R"("exported_at": "\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}")");
    EXPECT_TRUE(exportedAt.match(manifest).hasMatch()) << utf8(manifest);
    QString rest = manifest;
    // The one part that differs from run to run is replaced, so the rest can be compared character
    // for character, including key order and indentation.
    rest.replace(exportedAt, "\"exported_at\": \"T\"");
    EXPECT_EQ(utf8(rest), R"({
  "app": "velmora",
  "format_version": 1,
  "exported_at": "T",
  "entry_count": 2,
  "media_count": 2,
  "tag_library": [
    "#walk"
  ],
  "mood_library": [
    {
      "id": "calm",
      "label": "",
      "emoji": "😌",
      "sort_order": 1,
      "is_default": true
    }
  ],
  "entries": [
    {
      "id": "e1",
      "title": "Title e1",
      "content": "Body of e1",
      "mood": "calm",
      "created_at": 1700000000111,
      "location": null,
      "trashed_at": null,
      "tags": [
        "#walk"
      ],
      "ai_analysis": null,
      "media": [
        {
          "id": "m1",
          "type": "audio",
          "relative_path": "media/active/audio/v.m4a",
          "duration_label": null,
          "captured_at": null,
          "added_at": null,
          "location": null,
          "origin": "recorded"
        }
      ]
    },
    {
      "id": "e2",
      "title": "Title e2",
      "content": "Body of e2",
      "mood": "sad",
      "created_at": 1700000000222,
      "location": "Home",
      "trashed_at": 1700000000333,
      "tags": [],
      "ai_analysis": {
        "overview_text": "Fine.",
        "suggested_tags": [],
        "emotional_support_text": null,
        "question_suggestion_text": null,
        "analyzed_at": null
      },
      "media": [
        {
          "id": "m3",
          "type": "video",
          "relative_path": "media/trash/video/c.mp4",
          "duration_label": null,
          "captured_at": null,
          "added_at": 1700000000123,
          "location": null,
          "origin": "imported"
        }
      ]
    }
  ]
})");
    EXPECT_EQ(readBytes(result.path + "/media/trash/video/c.mp4"), "c");
    // The missing photo was the sole active image, so not even an empty folder may be made for it.
    EXPECT_FALSE(QFileInfo::exists(result.path + "/media/active/images"));
}

TEST_F(DiaryMigrationServiceTest, PackageNamesTakeTheTimeAndANumberWhenTaken) {
    EXPECT_EQ(migrationPackageFolderName(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))),
              "diary_migration_20240102_030405");
    // Three exports in a row share one second unless the clock ticks over
    // between them; then the run is repeated.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Clears the packages of an earlier attempt, whose names could otherwise push the
        // numbering up.
        QDir(path("same")).removeRecursively();
        QStringList names;
        for (int i = 0; i < 3; ++i) {
            names << QFileInfo(await(service.exportPackage({}, path("same"), {}, {}, {})).path)
                         .fileName();
        }
        // Cuts the later names to the length of the first, which drops an ending such as " (2)"
        // and leaves the time stamp. A difference means the second changed between exports, and
        // the attempt proves nothing.
        if (names[0] != names[1].left(names[0].size()) ||
            names[0] != names[2].left(names[0].size())) {
            continue;
        }
        EXPECT_EQ(names[1], names[0] + " (2)");
        EXPECT_EQ(names[2], names[0] + " (3)");
        // One attempt within a single second is enough; the failure below is reached after five
        // that were not.
        return;
    }
    FAIL() << "the clock ticked over in every attempt";
}

namespace {

// A hand-made package: a manifest and the files it names.
QString makePackage(const QString& folder, const QByteArray& manifest,
                    const QStringList& files = {}) {
    QDir().mkpath(folder);
    // A null manifest means that none is written. An empty but non-null one would still create the
    // file.
    if (!manifest.isNull()) writeBytes(folder + "/manifest.json", manifest);
    // Each file's contents name its own place in the package, so a test can tell after an import
    // which source a file came from.
    for (const auto& file : files) writeBytes(folder + '/' + file, "bytes of " + file.toUtf8());
    return folder;
}

// The extra text goes in before the entries and has to end with a comma if it is not empty, as in
// "\"entry_count\": 2, ".
QByteArray manifestWith(const QByteArray& entries, const QByteArray& extra = {}) {
    return "{\"format_version\": 1, " + extra + "\"entries\": " + entries + "}";
}

// Inserts the path into the JSON as it stands, so a backslash must come already escaped:
// media\\..\\x.jpg in the argument is read as media\..\x.jpg.
QByteArray entryWithMedia(const QByteArray& id, const QByteArray& relativePath) {
    return R"({"id": ")" + id + R"(", "created_at": 5, "media": [{"id": "m-)" + id +
           R"(", "relative_path": ")" + relativePath + R"(", "type": "image"}]})";
}

// A good file in the first entry, then the path under test in the second.
QByteArray manifestGoodThen(const QByteArray& relativePath) {
    return manifestWith("[" + entryWithMedia("e1", "media/active/images/ok.jpg") + ", " +
                        entryWithMedia("e2", relativePath) + "]");
}

struct BadPackage {
    // Becomes the end of the test's name, so it has to be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    QByteArray manifest;
    // Paths inside the package, created with the contents makePackage gives them; leave one out to
    // test a missing file.
    QStringList files;
    // Expected text; "{package}" stands for the package folder.
    const char* expected;
    // Made after the files: a link inside the package to a path outside.
    const char* linkFrom = nullptr;
    // May start with "{outside}", which the test replaces with a real folder beyond the package.
    // Any other text is used as a relative link target.
    const char* linkTo = nullptr;
};

}  // namespace

// Adds the table row as a parameter while keeping the helpers and the temporary data root of the
// ordinary tests.
class BadPackageTest : public DiaryMigrationServiceTest,
                       public ::testing::WithParamInterface<BadPackage> {};

// For each row the import must fail with the expected message and change nothing: neither the
// diary's files, nor the file outside the package, nor the place where backups are kept.
TEST_P(BadPackageTest, IsRefusedAndTheDiaryStaysByteForByte) {
    const BadPackage& bad = GetParam();
    seedDiary("here");
    // A real file that the escaping paths and links lead to. The import must fail because of the
    // path, not because nothing is there.
    const QString outside = writeBytes(path("outside/secret.jpg"), "not yours");
    const QString package = makePackage(path("package"), bad.manifest, bad.files);
    if (bad.linkFrom) {
        const QString target = QString(bad.linkTo).replace("{outside}", path("outside"));
        // The link's parent folder may not exist yet when the row lists no files.
        QDir().mkpath(QFileInfo(package + '/' + bad.linkFrom).absolutePath());
        // Stored as given, so a relative target such as "real.jpg" is resolved from the folder
        // that holds the link, not from the working directory.
        ASSERT_TRUE(QFile::link(target, package + '/' + bad.linkFrom));
    }
    // Taken after seeding and before the live database is opened, so changes made by opening it
    // would count as a difference too.
    const auto before = snapshot(dataRoot());
    auto live = std::make_shared<DiaryDatabase>();
    ASSERT_EQ(await(live->listEntries()).size(), 2);

    const std::string failure = failureText([&] { importInto(live, package); });

    std::string expected = bad.expected;
    const std::string placeholder = "{package}";
    // The package lies in a temporary folder whose name is not known when the table is written, so
    // the placeholder is filled in here.
    if (auto at = expected.find(placeholder); at != std::string::npos)
        expected.replace(at, placeholder.size(), utf8(package));
    // Compares the beginning alone, because some messages go on, such as the JSON parser's details
    // after "parse error". The whole text is printed on a mismatch.
    EXPECT_EQ(failure.substr(0, expected.size()), expected) << failure;
    EXPECT_EQ(snapshot(dataRoot()), before);
    EXPECT_EQ(readBytes(outside), "not yours");
    EXPECT_TRUE(backups().isEmpty());
}

// The rows also fix which fault is reported when there are several. With a bad entry and version
// 2, the version is named; with one bad entry and an entry_count of 2, the count is. In
// SecondEntryAList entries 2 and 3 are both wrong and entry 2 is named, counting from one.
// HugeEntryCount does not fit in 64 bits and must read as a mismatch, not wrap round. A linked
// media file is refused even when its target lies inside the package.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadPackageTest,
    ::testing::Values(
        BadPackage{"NoManifest",
                   QByteArray(),
                   {},
                   "manifest.json was not found in the migration package."},
        BadPackage{"NotJson",
                   "{\"format_version\": 1, oops",
                   {},
                   "[json.exception.parse_error.101] parse error"},
        BadPackage{"NotAnObject", "[1, 2]", {}, "manifest.json is invalid."},
        BadPackage{"VersionTwo",
                   R"({"format_version": 2, "entries": []})",
                   {},
                   "Unsupported migration format version: 2"},
        BadPackage{"VersionAsString",
                   R"({"format_version": "1", "entries": []})",
                   {},
                   "Unsupported migration format version: \"1\""},
        BadPackage{
            "NoVersion", R"({"entries": []})", {}, "Unsupported migration format version: null"},
        BadPackage{
            "NoEntries", R"({"format_version": 1})", {}, "entries field is missing or invalid."},
        BadPackage{"EntriesNotAList",
                   R"({"format_version": 1, "entries": {}})",
                   {},
                   "entries field is missing or invalid."},
        BadPackage{"NumericId",
                   manifestWith(R"([{"id": 7, "created_at": 5}])"),
                   {},
                   "manifest.json is invalid: \"id\" of entry 1 must be a string."},
        BadPackage{"TextTime",
                   manifestWith(R"([{"id": "e", "created_at": "today"}])"),
                   {},
                   "manifest.json is invalid: \"created_at\" of entry 1 must be an integer."},
        BadPackage{"EntryNotAnObject",
                   manifestWith(R"(["e"])"),
                   {},
                   "manifest.json is invalid: entry 1 must be an object."},
        // Entries are read as the text goes by; what is wrong with them still
        // comes after the version and the count, and each one keeps its place.
        BadPackage{"VersionAfterABadEntry",
                   R"({"entries": [{"id": 7}], "format_version": 2})",
                   {},
                   "Unsupported migration format version: 2"},
        BadPackage{"CountBeforeABadEntry",
                   manifestWith(R"([{"id": 7}])", "\"entry_count\": 2, "),
                   {},
                   "manifest.json is invalid: \"entry_count\" does not match"},
        BadPackage{"SecondEntryAList",
                   manifestWith(R"([{"id": "e", "created_at": 5}, ["e"], {"id": 7}])",
                                "\"tag_library\": [\"#a\"], "),
                   {},
                   "manifest.json is invalid: entry 2 must be an object."},
        BadPackage{"HugeEntryCount",
                   manifestWith("[]", "\"entry_count\": 100000000000000000000, "),
                   {},
                   "manifest.json is invalid: \"entry_count\" does not match"},
        BadPackage{"MissingMedia",
                   manifestWith("[" + entryWithMedia("e", "media/active/images/x.jpg") + "]"),
                   {},
                   "Missing media file in migration package: {package}/media/active/images/x.jpg"},
        BadPackage{"MediaIsAFolder",
                   manifestWith("[" + entryWithMedia("e", "media/active/images") + "]"),
                   {"media/active/images/y.jpg"},
                   "Missing media file in migration package: {package}/media/active/images"},
        BadPackage{"ParentFolderPath",
                   manifestWith("[" + entryWithMedia("e", "../outside/secret.jpg") + "]"),
                   {},
                   "Invalid media path in migration package: ../outside/secret.jpg"},
        BadPackage{"DotsInside",
                   manifestWith("[" + entryWithMedia("e", "media/../../outside/secret.jpg") + "]"),
                   {},
                   "Invalid media path in migration package: media/../../outside/secret.jpg"},
        BadPackage{"BackslashDots",
                   manifestWith("[" + entryWithMedia("e", R"(media\\..\\..\\x.jpg)") + "]"),
                   {},
                   R"(Invalid media path in migration package: media\..\..\x.jpg)"},
        BadPackage{"AbsolutePath",
                   manifestWith("[" + entryWithMedia("e", "/etc/hostname") + "]"),
                   {},
                   "Invalid media path in migration package: /etc/hostname"},
        BadPackage{"MediaIsALink",
                   manifestWith("[" + entryWithMedia("e", "media/active/images/a.jpg") + "]"),
                   {"media/active/images/real.jpg"},
                   "Invalid media path in migration package: media/active/images/a.jpg",
                   "media/active/images/a.jpg",
                   "real.jpg"},
        BadPackage{"ThroughALinkOutside",
                   manifestWith("[" + entryWithMedia("e", "media/away/secret.jpg") + "]"),
                   {},
                   "Invalid media path in migration package: media/away/secret.jpg",
                   "media/away",
                   "{outside}"},
        // The folder's real place is looked up once; what lies in it is
        // still checked file by file.
        BadPackage{"LinkBesideAGoodFile",
                   manifestGoodThen("media/active/images/a.jpg"),
                   {"media/active/images/ok.jpg"},
                   "Invalid media path in migration package: media/active/images/a.jpg",
                   "media/active/images/a.jpg",
                   "{outside}/secret.jpg"},
        BadPackage{"MissingBesideAGoodFile",
                   manifestGoodThen("media/active/images/gone.jpg"),
                   {"media/active/images/ok.jpg"},
                   "Missing media file in migration package: "
                   "{package}/media/active/images/gone.jpg"},
        BadPackage{"GoodFolderThenLinkedFolderOutside",
                   manifestGoodThen("media/active/away/secret.jpg"),
                   {"media/active/images/ok.jpg"},
                   "Invalid media path in migration package: media/active/away/secret.jpg",
                   "media/active/away",
                   "{outside}"},
        BadPackage{"GoodThenBad",
                   manifestGoodThen("../x.jpg"),
                   {"media/active/images/ok.jpg"},
                   "Invalid media path in migration package: ../x.jpg"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DiaryMigrationServiceTest, MissingPackageFolderIsNamed) {
    // Not used before the import. The check after it shows that a failure this early leaves the
    // database open, unlike a completed import.
    auto live = std::make_shared<DiaryDatabase>();
    EXPECT_EQ(failureText([&] { importInto(live, path("nowhere")); }),
              "Migration package does not exist: " + utf8(path("nowhere")));
    // Nothing was touched, so the live database still answers.
    EXPECT_EQ(await(live->listMoodLibrary()).size(), 5);
}

TEST_F(DiaryMigrationServiceTest, NullStandsForAbsentEverywhereAndMoodsFallBack) {
    // Sets each optional field to null, and the second entry leaves most of them out, so both ways
    // of saying "absent" are read. The id, the creation time and the media path are still needed.
    const QString package = makePackage(path("package"), R"({
      "app": null, "format_version": 1, "exported_at": null, "entry_count": null,
      "media_count": null, "tag_library": null, "mood_library": null,
      "entries": [{"id": "e", "title": null, "content": null, "mood": "unheard-of",
                   "created_at": 42, "location": null, "trashed_at": null, "tags": null,
                   "ai_analysis": null,
                   "media": [{"id": "m", "type": null, "relative_path": "media/x/p.jpg",
                              "duration_label": null, "captured_at": null, "added_at": null,
                              "location": null, "origin": null}]},
                  {"id": "f", "created_at": 43, "mood": "sad", "media": null}]})",
                                        {"media/x/p.jpg"});
    auto live = std::make_shared<DiaryDatabase>();
    EXPECT_EQ(importInto(live, package).entryCount, 2);

    DiaryDatabase fresh;
    const Diary after = readDiary(fresh);
    EXPECT_EQ(moodsText(after.moods), moodsText(DiaryMood::defaults()));
    ASSERT_EQ(after.active.size(), 2);
    // Active entries come newest first: "f" was created at 43 and "e" at 42, so "e" is the second.
    const DiaryEntry& e = after.active[1];
    EXPECT_EQ(e.id, "e");
    // The mood "unheard-of" is neither in the package's library nor among the defaults, so the
    // entry falls back to neutral instead of failing the import.
    EXPECT_EQ(e.mood.id, "neutral");
    EXPECT_EQ(after.active[0].mood.id, "sad");
    EXPECT_TRUE(e.title.isEmpty());
    EXPECT_FALSE(e.location || e.trashedAt || e.aiAnalysis);
    ASSERT_EQ(e.media.size(), 1);
    // A missing type reads as image and a missing origin as unknown.
    EXPECT_EQ(e.media[0].type, MediaType::image);
    EXPECT_EQ(e.media[0].origin, MediaOrigin::unknown);
    EXPECT_EQ(readBytes(e.media[0].path), "bytes of media/x/p.jpg");
}

// A folder link that stays inside the package is followed, for each file
// below it, as a real folder is.
TEST_F(DiaryMigrationServiceTest, FolderLinkInsideThePackageIsFollowed) {
    // Entries e1 and e3 name the same file, once directly and once through the link, and each must
    // end up with its bytes.
    const QString package =
        makePackage(path("package"),
                    manifestWith("[" + entryWithMedia("e1", "media/real/a.jpg") + ", " +
                                 entryWithMedia("e2", "media/alias/b.jpg") + ", " +
                                 entryWithMedia("e3", "media/alias/a.jpg") + "]"),
                    {"media/real/a.jpg", "media/real/b.jpg"});
    // The target is relative to the link's own folder, so media/alias leads to media/real within
    // the package.
    ASSERT_TRUE(QFile::link("real", package + "/media/alias"));
    auto live = std::make_shared<DiaryDatabase>();
    EXPECT_EQ(importInto(live, package).entryCount, 3);

    DiaryDatabase fresh;
    QStringList seen;
    for (const auto& e : await(fresh.listEntries()))
        seen << e.id + "=" + readBytes(e.media[0].path);
    // The three entries share one creation time, so the text is sorted rather than relying on the
    // database's order.
    seen.sort();
    EXPECT_EQ(seen.join(", "),
              "e1=bytes of media/real/a.jpg, e2=bytes of media/real/b.jpg, "
              "e3=bytes of media/real/a.jpg");
}

TEST_F(DiaryMigrationServiceTest, FilesOfTheSameNameNeverOverwriteEachOther) {
    // Three folders in the package end up in one images folder here. The names are given out in
    // entry order: IMG.jpg, IMG_2.jpg, IMG_3.jpg.
    const QString package =
        makePackage(path("package"),
                    manifestWith("[" + entryWithMedia("e1", "media/one/IMG.jpg") + ", " +
                                 entryWithMedia("e2", "media/two/IMG.jpg") + ", " +
                                 entryWithMedia("e3", "media/three/IMG.jpg") + "]"),
                    {"media/one/IMG.jpg", "media/two/IMG.jpg", "media/three/IMG.jpg"});
    auto live = std::make_shared<DiaryDatabase>();
    importInto(live, package);

    DiaryDatabase fresh;
    QStringList seen;
    for (const auto& e : await(fresh.listEntries())) {
        // Pairs the new name with the contents, which shows both that nothing was overwritten and
        // that each entry points at its own photo.
        seen << QFileInfo(e.media[0].path).fileName() + "=" + readBytes(e.media[0].path);
    }
    seen.sort();
    EXPECT_EQ(seen.join(", "),
              "IMG.jpg=bytes of media/one/IMG.jpg, IMG_2.jpg=bytes of media/two/IMG.jpg, "
              "IMG_3.jpg=bytes of media/three/IMG.jpg");
}

TEST_F(DiaryMigrationServiceTest, FailureAfterTheReplacementPutsThePreviousDataBack) {
    seedDiary("here");
    // Valid on its face; the second entry's id repeats, which the database refuses.
    const QString package =
        makePackage(path("package"),
                    manifestWith("[" + entryWithMedia("e", "media/active/images/a.jpg") + ", " +
                                 entryWithMedia("e", "media/active/images/b.jpg") + "]"),
                    {"media/active/images/a.jpg", "media/active/images/b.jpg"});
    const auto before = snapshot(dataRoot());
    auto live = std::make_shared<DiaryDatabase>();

    const std::string failure = failureText([&] { importInto(live, package); });

    // The text comes from the database's own constraint error, which shows that the failure arose
    // while entries were inserted and not in the earlier checks of the manifest.
    EXPECT_NE(failure.find("UNIQUE"), std::string::npos) << failure;
    // The old database and media must be back byte for byte, and the backup used for that must be
    // gone.
    EXPECT_EQ(snapshot(dataRoot()), before);
    EXPECT_TRUE(backups().isEmpty());
    DiaryDatabase fresh;
    EXPECT_EQ(await(fresh.listEntries()).size(), 2);
}

// The new data is built beside the live data, so a copy that fails part way
// (a disk that filled up) never touches the live diary and needs no backup.
TEST_F(DiaryMigrationServiceTest, FailedCopyLeavesTheDiaryWholeAndNoBackupAnywhere) {
    seedDiary("here");
    const QString package =
        makePackage(path("package"),
                    manifestWith("[" + entryWithMedia("e", "media/a.jpg") + ", " +
                                 entryWithMedia("f", "media/b.jpg") + "]"),
                    {"media/a.jpg", "media/b.jpg"});
    // Atomic because the copy function may be called from a thread other than the test's, or from
    // several at once.
    std::atomic<int> copies{0};
    DiaryMigrationService failingCopy([&](const QString& from, const QString& to) {
        // One file is copied for real before the failure, so there is half-built new data to clear
        // away.
        if (++copies == 2) throw MigrationError("No space left on device");
        copyMigrationFile(from, to);
    });
    const auto before = snapshot(dataRoot());
    auto live = std::make_shared<DiaryDatabase>();

    const std::string failure = failureText([&] {
        await(failingCopy.importPackage(live, package, std::make_shared<LocalStorageService>()));
    });

    EXPECT_EQ(failure, "No space left on device");
    EXPECT_EQ(snapshot(dataRoot()), before);
    EXPECT_TRUE(backups().isEmpty());
    // The partly built data must be removed as well, not just kept out of the live folders.
    EXPECT_TRUE(snapshot(temporary()).isEmpty());
    DiaryDatabase fresh;
    EXPECT_EQ(await(fresh.listEntries()).size(), 2);
}

// A file gone from the diary is left out and uses up no name; a copy that
// fails leaves no package behind, though its manifest was written meanwhile.
TEST_F(DiaryMigrationServiceTest, AnExportLeavesOutAGoneFileAndAFailedOneLeavesNoPackage) {
    const Diary diary = seedDiary("here");
    // The first of the two photos called IMG.jpg in the order of export.
    for (const DiaryEntry& entry : diary.active) {
        // Deletes the file and leaves its row in the database, so the export meets a path with
        // nothing behind it. This entry has the later creation time and is therefore exported
        // first.
        if (entry.id == "b-here") ASSERT_TRUE(QFile::remove(entry.media[0].path));
    }
    QList<MigrationProgress> copies;
    const MigrationExportResult exported = exportDiary(path("usb"), [&](const auto& p) {
        if (p.phase == MigrationPhase::copyingMedia) copies << p;
    });
    const auto package = snapshot(exported.path);
    // The photo that remains gets the plain name: the missing one came earlier but did not reserve
    // IMG.jpg.
    EXPECT_EQ(package.value("media/active/images/IMG.jpg"), "photo one here");
    EXPECT_FALSE(package.contains("media/active/images/IMG_2.jpg"));
    EXPECT_EQ(package.size(), 6);  // five files and the manifest
    EXPECT_TRUE(
        readBytes(exported.path + "/manifest.json").contains("media/active/images/IMG.jpg"));
    ASSERT_FALSE(copies.isEmpty());
    // The missing file still counts as dealt with, so progress reaches 6 of 6 although five files
    // were copied.
    EXPECT_EQ(copies.last().filesDone, 6);
    EXPECT_EQ(copies.last().filesTotal, 6);

    // The drive holds a file of the user's, which stays.
    writeBytes(path("usb2") + "/notes.txt", "mine");
    std::atomic<int> copied{0};
    DiaryMigrationService failingCopy([&](const QString& from, const QString& to) {
        // Fails on the second copy, when the package folder already exists with at least one file
        // under way.
        if (++copied == 2) throw MigrationError("No space left on device");
        copyMigrationFile(from, to);
    });
    DiaryDatabase database;
    const Diary current = readDiary(database);
    await(database.close());
    const std::string failure = failureText([&] {
        await(failingCopy.exportPackage(current.active, path("usb2"), current.moods, current.tags,
                                        current.trashed, {}));
    });
    EXPECT_EQ(failure, "No space left on device");
    const QMap<QString, QByteArray> left{{"notes.txt", "mine"}};
    // The user's own file is all that may remain: the package is removed, the folder that held it
    // is not emptied.
    EXPECT_EQ(snapshot(path("usb2")), left);
}

TEST_F(DiaryMigrationServiceTest, PackageInsideTheFoldersItReplacesIsRefused) {
    seedDiary("here");
    // Both folders are swapped out by an import, so a package in either would be moved away while
    // it is being read.
    for (const QString folder : {"db", "user_data"}) {
        const QString package = makePackage(
            dataRoot() + '/' + folder + "/package",
            manifestWith("[" + entryWithMedia("e", "media/a.jpg") + "]"), {"media/a.jpg"});
        // Taken with the package in place, since the package lies in the data root and must
        // survive the refusal too.
        const auto before = snapshot(dataRoot());
        auto live = std::make_shared<DiaryDatabase>();
        EXPECT_EQ(failureText([&] { importInto(live, package); }),
                  "The migration package lies inside the diary's own data folder, which the "
                  "import replaces: " +
                      utf8(package));
        EXPECT_EQ(snapshot(dataRoot()), before);
        // Removed so that the next round has a single package in the data root.
        QDir(package).removeRecursively();
    }
}

TEST_F(DiaryMigrationServiceTest, LinkedMediaFolderIsRefusedAndLeftWhole) {
    seedDiary("here");
    const QString elsewhere = path("other-disk/user_data");
    QDir().mkpath(path("other-disk"));
    // Moves the real folder away and links to it from its old place, as when media are kept on
    // another disk. The rename needs the parent made above, and the target itself must not exist.
    ASSERT_TRUE(QDir().rename(dataRoot() + "/user_data", elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, dataRoot() + "/user_data"));
    const QString package =
        makePackage(path("package"), manifestWith("[" + entryWithMedia("e", "media/a.jpg") + "]"),
                    {"media/a.jpg"});
    const auto before = snapshot(dataRoot());
    // The folder is checked at its real place as well, so the result does not depend on whether a
    // snapshot follows links.
    const auto beforeElsewhere = snapshot(elsewhere);
    auto live = std::make_shared<DiaryDatabase>();

    const std::string failure = failureText([&] { importInto(live, package); });

    // Compares the text before the phrase. If the phrase is missing, find returns npos, the whole
    // message is compared and the check fails.
    EXPECT_EQ(failure.substr(0, failure.find(" is a symbolic link")),
              "The folder " + utf8(dataRoot()) + "/user_data");
    EXPECT_EQ(snapshot(dataRoot()), before);
    EXPECT_EQ(snapshot(elsewhere), beforeElsewhere);
}

TEST_F(DiaryMigrationServiceTest, ContainerHandsOutAFreshDatabaseAfterAnImport) {
    seedDiary("here");
    const MigrationExportResult exported = exportDiary(path("usb"));
    useComputer("there");
    AppContainer container;
    // Held through the whole test, so the old object stays alive: a new database cannot take over
    // its address, and the pointer comparison below stays meaningful.
    auto before = container.read(diaryDatabaseProvider);
    // The second computer starts without entries, so what is read after the import must have come
    // from the package.
    EXPECT_TRUE(await(before->listEntries()).isEmpty());

    EXPECT_EQ(await(importMigrationPackage(container, exported.path)).entryCount, 3);

    auto after = container.read(diaryDatabaseProvider);
    EXPECT_NE(after.get(), before.get());
    EXPECT_EQ(await(after->listEntries()).size(), 2);
    EXPECT_EQ(failureText([&] { await(before->listEntries()); }), "The diary database is closed.");

    // A failed import hands out a fresh database as well, over the old data.
    EXPECT_NE(failureText([&] { await(importMigrationPackage(container, path("nowhere"))); }),
              "no failure");
    // The handle from the first import is out of use after the failed one, so whoever needs the
    // database has to read the provider again.
    auto third = container.read(diaryDatabaseProvider);
    EXPECT_NE(third.get(), after.get());
    // The trashed entry carried over by the first import is still there, so the failed import kept
    // the data it found.
    EXPECT_EQ(await(third->listTrashedEntries()).size(), 1);
}
