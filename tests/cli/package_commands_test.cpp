/*
 * Moves diaries between HOME folders with the real program's export-package and import-package and
 * checks what arrives. Home ties a folder to the commands run in it, so a test can add entries,
 * take a snapshot with listed, run the command in question and compare. One test follows a whole
 * transfer, one runs commands that must fail, and one kills the import at named steps and lets the
 * next command clear up. The results are judged by the program's own listings and by files on
 * disk, without opening the database here.
 */
#include "program_runner.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <nlohmann/json.hpp>

using namespace velmora;
using Json = nlohmann::ordered_json;

namespace {

// A HOME of its own below the test's, so that two diaries can sit side by side.
class Home {
public:
    // Makes the folder at once, because tests put files of their own into it. Nothing is cleared:
    // a name used twice below the same test HOME would find the earlier diary, so the names must
    // differ.
    explicit Home(const QString& name) : m_path(test::homePath() + QStringLiteral("/") + name) {
        QDir().mkpath(m_path);
    }

    const QString& path() const { return m_path; }

    // The extra variables are set after those for HOME and would win over them.
    test::ProgramRun run(const QStringList& arguments, const QStringList& extra = {}) const {
        return test::runInHome(m_path, arguments, extra);
    }

    // Gives back what add prints, trimmed: the id that commands such as trash take. A failed add
    // is recorded as a test failure but does not stop the test, since gtest's ASSERT macros cannot
    // be used in a function that returns a value.
    QString added(const QStringList& arguments) const {
        const test::ProgramRun add = run(QStringList{QStringLiteral("add")} + arguments);
        EXPECT_EQ(add.status, 0) << add.err.toStdString();
        return add.out.trimmed();
    }

    // A snapshot of the active entries, or of the trash. Comparing two of them also compares the
    // order of entries and keys, because Json keeps the order of the text.
    Json listed(bool trash = false) const {
        QStringList arguments{QStringLiteral("list"), QStringLiteral("--json")};
        if (trash) arguments << QStringLiteral("--trash");
        const test::ProgramRun list = run(arguments);
        EXPECT_EQ(list.status, 0) << list.err.toStdString();
        return Json::parse(list.out.toStdString());
    }

private:
    QString m_path;
};

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The entries with each media file's path replaced by the file's bytes, since
// a package puts the files into the receiving diary's own folder.
Json withMediaContents(Json entries) {
    // Works on the copy passed by value, so the caller's snapshot keeps its real paths for later
    // checks.
    for (Json& entry : entries) {
        for (Json& media : entry["media"]) {
            const QString path = QString::fromStdString(media["path"].get<std::string>());
            // Raw image bytes are not valid UTF-8, so they go in as hex digits: the bytes 0x89
            // 0x50 become "8950".
            media["path"] = bytesOf(path).toHex().toStdString();
        }
    }
    return entries;
}

}  // namespace

TEST(PackageCommands, ExportThenImportIntoAnotherHomeGivesTheSameDiary) {
    const Home first(QStringLiteral("first"));
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString picture = first.path() + QStringLiteral("/blue.png");
    ASSERT_TRUE(image.save(picture));
    first.added({QStringLiteral("--title"), QStringLiteral("Harbour"), QStringLiteral("--content"),
                 QStringLiteral("Boats."), QStringLiteral("--mood"), QStringLiteral("happy"),
                 QStringLiteral("--tag"), QStringLiteral("sea"), QStringLiteral("--location"),
                 QStringLiteral("Kiel"), QStringLiteral("--image"), picture});
    // An entry in the trash shows that the package carries both lists. It has no media, so the
    // trash can later be compared without replacing paths.
    const QString binned = first.added({QStringLiteral("--title"), QStringLiteral("Binned")});
    ASSERT_EQ(first.run({QStringLiteral("trash"), binned}).status, 0);
    const Json active = first.listed();
    const Json trashed = first.listed(true);
    ASSERT_EQ(active.size(), 1u);
    ASSERT_EQ(trashed.size(), 1u);

    // The folder does not exist yet; the export has to make it, and puts the package into a folder
    // of its own inside.
    const QString target = first.path() + QStringLiteral("/packages");
    const test::ProgramRun exported = first.run({QStringLiteral("export-package"), target});
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    const QString package = exported.out.trimmed();
    EXPECT_EQ(QFileInfo(package).absolutePath(), target);
    EXPECT_TRUE(QFileInfo(package).fileName().startsWith(QStringLiteral("diary_migration_")));
    EXPECT_TRUE(QFileInfo::exists(package + QStringLiteral("/manifest.json")));

    const Home second(QStringLiteral("second"));
    // The receiving diary needs entries to lose: these two are the "all 2 entries" of the refusal
    // below.
    second.added({QStringLiteral("--title"), QStringLiteral("Replaced")});
    second.added({QStringLiteral("--title"), QStringLiteral("Also replaced")});
    const Json before = second.listed();

    // Without --yes it only says what it would replace.
    const test::ProgramRun refused = second.run({QStringLiteral("import-package"), package});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.startsWith(QStringLiteral("Importing replaces all 2 entries")))
        << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("--yes")));
    EXPECT_TRUE(refused.out.isEmpty());
    // The refusal must come before anything is changed, so the listing is still the one taken
    // earlier.
    EXPECT_EQ(second.listed(), before);

    const test::ProgramRun imported =
        second.run({QStringLiteral("import-package"), package, QStringLiteral("--yes")});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    // The count takes in the trash: one active entry and one trashed entry.
    EXPECT_EQ(imported.out.trimmed(), QStringLiteral("2"));

    const Json arrived = second.listed();
    EXPECT_EQ(withMediaContents(arrived), withMediaContents(active));
    EXPECT_EQ(second.listed(true), trashed);
    ASSERT_EQ(arrived[0]["media"].size(), 1u);
    const QString stored = QString::fromStdString(arrived[0]["media"][0]["path"]);
    // The imported entry must point to a copy below the second HOME. A path into the first would
    // break as soon as that diary was moved or deleted.
    EXPECT_TRUE(stored.startsWith(second.path())) << stored.toStdString();
    EXPECT_EQ(bytesOf(stored), bytesOf(QString::fromStdString(active[0]["media"][0]["path"])));
}

// The cases run one after another on the same diary, and the listing is compared after each of
// them, so a failure names the command that changed something.
TEST(PackageCommands, FailedPackageCommandsLeaveTheDiaryAsItWas) {
    const Home home(QStringLiteral("failures"));
    home.added({QStringLiteral("--title"), QStringLiteral("Stays")});
    const Json before = home.listed();

    const QString badManifest = home.path() + QStringLiteral("/bad");
    QDir().mkpath(badManifest);
    QFile manifest(badManifest + QStringLiteral("/manifest.json"));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    // The array is never closed, so the manifest exists but cannot be parsed.
    manifest.write("{\"entries\": [");
    manifest.close();
    // An ordinary file stands where the export would need a folder. No folder can be made below a
    // file, even by root, whom file permissions would not stop.
    const QString aFile = home.path() + QStringLiteral("/occupied");
    QFile occupied(aFile);
    ASSERT_TRUE(occupied.open(QIODevice::WriteOnly));
    occupied.close();

    struct Case {
        QStringList arguments;
        // Only the start of the message; the reason that follows it depends on the case.
        QString error;
    };
    const QString importFailed = QStringLiteral("Failed to import migration package: ");
    const Case cases[] = {
        {{QStringLiteral("import-package"), home.path() + QStringLiteral("/missing"),
          QStringLiteral("--yes")},
         importFailed},
        {{QStringLiteral("import-package"), badManifest, QStringLiteral("--yes")}, importFailed},
        {{QStringLiteral("export-package"), aFile + QStringLiteral("/inside")},
         QStringLiteral("Failed to export migration package: ")},
    };
    for (const Case& c : cases) {
        const std::string label = c.arguments.join(QLatin1Char(' ')).toStdString();
        const test::ProgramRun run = home.run(c.arguments);
        // Status 1 stands for a command that was understood but failed; a wrong use of the command
        // line gives 2 in the other tests.
        EXPECT_EQ(run.status, 1) << label << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith(c.error)) << label << ": " << run.err.toStdString();
        EXPECT_GT(run.err.trimmed().size(), c.error.size()) << label;  // and the reason
        EXPECT_TRUE(run.out.isEmpty()) << label;
        EXPECT_EQ(home.listed(), before) << label;
    }
}

// The process is killed (SIGKILL) at a point of the import; the next command
// finds either the whole old diary or the whole new one.
TEST(PackageCommands, ImportKilledAtAnyPointLeavesTheOldOrTheNewDiary) {
    const Home source(QStringLiteral("source"));
    source.added({QStringLiteral("--title"), QStringLiteral("New one")});
    source.added({QStringLiteral("--title"), QStringLiteral("New two")});
    const test::ProgramRun exported =
        source.run({QStringLiteral("export-package"), source.path() + QStringLiteral("/p")});
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    const QString package = exported.out.trimmed();
    // These entries have no media, so no path depends on the HOME and the listings can be compared
    // directly.
    const Json newDiary = source.listed();

    struct Kill {
        const char* step;
        // Which diary the next command must find: the new one if true, the old one if false.
        bool expectNew;
    };
    // The marker decides. Killed before it is written, the import counts as never done; from
    // markerWritten on, the next command must complete it.
    for (const Kill kill :
         {Kill{"mediaStaged", false}, Kill{"databaseStaged", false}, Kill{"markerWritten", true},
          Kill{"databaseSwapped", true}, Kill{"mediaRetired", true}}) {
        // A fresh HOME for each step, so what one killed import leaves behind cannot affect the
        // next.
        const Home target(QStringLiteral("target-") + QString::fromLatin1(kill.step));
        target.added({QStringLiteral("--title"), QStringLiteral("Old")});
        const Json oldDiary = target.listed();
        const test::ProgramRun killed =
            target.run({QStringLiteral("import-package"), package, QStringLiteral("--yes")},
                       {QStringLiteral("VELMORA_TEST_KILL_IMPORT_AT=") + kill.step});
        // A run ended by a signal has status -1. A status of 0 would mean that the kill never
        // happened and the checks below prove nothing.
        EXPECT_NE(killed.status, 0) << kill.step;

        // An ordinary list does the clearing up. It is run directly and not through listed,
        // because its error output is needed as well.
        const test::ProgramRun next =
            target.run({QStringLiteral("list"), QStringLiteral("--json")});
        ASSERT_EQ(next.status, 0) << kill.step << next.err.toStdString();
        const Json listed = Json::parse(next.out.toStdString());
        if (kill.expectNew) {
            EXPECT_EQ(listed, newDiary) << kill.step;
            EXPECT_TRUE(next.err.contains(QStringLiteral("interrupted import was finished")))
                << next.err.toStdString();
        } else {
            EXPECT_EQ(listed, oldDiary) << kill.step;
        }
        const QString root = target.path() + QStringLiteral("/Documents/velmora");
        // Neither outcome may leave the staging folder or the marker behind.
        EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/import_new"))) << kill.step;
        EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/import_swap.marker"))) << kill.step;
    }
}
