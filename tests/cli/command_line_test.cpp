/*
 * Runs the command line program with argument lists and checks its exit status, output and error
 * text, along with what it leaves in the diary. Most checks use the program on both sides: one run
 * writes, and a later list or show reads the result back. Where a run must be compared with the
 * application's own services, or needs a setting beforehand, the test opens an AppContainer itself
 * and disposes of it when done. Analysis requests go to a local fake chat server, which supplies
 * the replies and records what it was asked.
 */
#include "program_runner.h"

#include "cli/command_line.h"
#include "cli/data_folder_lock.h"
#include "core/container/app_container.h"
#include "core/controllers/diary_controller.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/export/diary_export_service.h"
#include "core/settings/diary_ai_settings_storage.h"
#include "core/settings/settings_providers.h"
#include "fake_chat_server.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>

#include <nlohmann/json.hpp>

using namespace velmora;
using test::runProgram;
using Json = nlohmann::ordered_json;

namespace {

// Writes a small red picture into the test's home folder and returns its path. QImage picks the
// file format from the suffix, so the name needs one, such as .png.
QString picture(const QString& name) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = test::homePath() + QStringLiteral("/") + name;
    image.save(path);
    return path;
}

// Json is the ordered variant, so objects keep their keys in the order the program printed them,
// which the key list checks depend on.
Json parse(const QString& text) {
    return Json::parse(text.toStdString());
}

// Adds an entry and returns its id, which is all that the command prints on success. The status
// check is an EXPECT because ASSERT cannot be used in a function that returns a value; after a
// failure the caller still gets whatever was printed.
QString added(const QStringList& arguments) {
    const test::ProgramRun run = runProgram(QStringList{QStringLiteral("add")} + arguments);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    return run.out.trimmed();
}

// Every file below the folder with its bytes, by relative path.
QMap<QString, QByteArray> filesBelow(const QString& folder) {
    // The map sorts by path, so the order in which the folder is walked does not affect a
    // comparison.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        // Relative paths let two exports under different parent folders compare as equal.
        files.insert(QDir(folder).relativeFilePath(path), file.readAll());
    }
    return files;
}

}  // namespace

TEST(CommandLine, AddsThroughTheEditorsCleaningThenListsAndShowsInBothForms) {
    const QString image = picture(QStringLiteral("red.png"));
    const QString id = added(
        {QStringLiteral("--title"), QStringLiteral("  Rainy day  "), QStringLiteral("--content"),
         QStringLiteral("Walked home."), QStringLiteral("--mood"), QStringLiteral("happy"),
         QStringLiteral("--tag"), QStringLiteral("work"), QStringLiteral("--tag"),
         QStringLiteral("#Work"), QStringLiteral("--tag"), QStringLiteral("rain"),
         QStringLiteral("--location"), QStringLiteral(" Berlin "), QStringLiteral("--image"), image,
         QStringLiteral("--lang"), QStringLiteral("en")});
    // A UUID without braces has 32 hex digits and 4 hyphens.
    ASSERT_EQ(id.size(), 36);

    const test::ProgramRun list = runProgram({QStringLiteral("list")});
    ASSERT_EQ(list.status, 0) << list.err.toStdString();
    const QStringList fields = list.out.trimmed().split(QLatin1Char('\t'));
    // The whole output is split at tabs, so three fields also means a single entry: the test needs
    // a diary that was empty before its add.
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[0], id);
    EXPECT_TRUE(QDateTime::fromString(fields[1], QStringLiteral("yyyy-MM-dd HH:mm")).isValid());
    EXPECT_EQ(fields[2], QStringLiteral("Rainy day"));

    const test::ProgramRun listJson =
        runProgram({QStringLiteral("list"), QStringLiteral("--json")});
    ASSERT_EQ(listJson.status, 0);
    const Json entries = parse(listJson.out);
    ASSERT_EQ(entries.size(), 1u);
    const Json& entry = entries[0];
    std::vector<std::string> keys;
    for (const auto& item : entry.items()) keys.push_back(item.key());
    // Comparing whole vectors fixes the order of the keys as well as their names, so an added,
    // renamed or moved key fails here.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"id", "title", "content", "mood", "created_at", "location",
                                        "trashed_at", "tags", "ai_analysis", "media"}));
    EXPECT_EQ(entry["title"], "Rainy day");
    EXPECT_EQ(entry["mood"], "happy");
    EXPECT_EQ(entry["location"], "Berlin");
    // Of the tags work, #Work and rain, the first two become one: tags are stored in lower case
    // with a leading #, and duplicates are dropped.
    EXPECT_EQ(entry["tags"], Json::parse(R"(["#work", "#rain"])"));
    EXPECT_TRUE(entry["trashed_at"].is_null());
    ASSERT_EQ(entry["media"].size(), 1u);
    const Json& media = entry["media"][0];
    std::vector<std::string> mediaKeys;
    for (const auto& item : media.items()) mediaKeys.push_back(item.key());
    EXPECT_EQ(mediaKeys,
              (std::vector<std::string>{"id", "type", "path", "duration_label", "captured_at",
                                        "added_at", "location", "origin"}));
    EXPECT_EQ(media["type"], "image");
    EXPECT_EQ(media["origin"], "imported");
    EXPECT_TRUE(media["captured_at"].is_null());
    const QString stored = QString::fromStdString(media["path"].get<std::string>());
    EXPECT_TRUE(QDir::isAbsolutePath(stored));
    EXPECT_TRUE(QFile::exists(stored));
    EXPECT_NE(stored, image);  // copied in, not linked

    const test::ProgramRun showJson =
        runProgram({QStringLiteral("show"), id, QStringLiteral("--json")});
    ASSERT_EQ(showJson.status, 0);
    // Both commands must describe an entry alike, so the single object from show equals the
    // element from list.
    EXPECT_EQ(parse(showJson.out), entry);

    // The plain text is the export's, in the language asked for.
    const test::ProgramRun show =
        runProgram({QStringLiteral("--lang"), QStringLiteral("zh"), QStringLiteral("show"), id});
    ASSERT_EQ(show.status, 0);
    EXPECT_TRUE(show.out.startsWith(QStringLiteral("Rainy day\n\n时间: ")))
        << show.out.toStdString();
    // The label language follows --lang, here given before the command, while the entry's own
    // words stay as written. Media appear by relative path, unlike the absolute path in the JSON.
    EXPECT_TRUE(show.out.contains(QStringLiteral("地点: Berlin\n标签: #work, #rain\n")));
    EXPECT_TRUE(show.out.contains(QStringLiteral("图片:\n- media/images/")));
}

TEST(CommandLine, ExportEntryWritesWhatTheEditorsExportWrites) {
    // The colon and slash in the title cannot all stand in a folder name, so the name comparison
    // below also covers how both exports replace them.
    const QString id = added({QStringLiteral("--title"), QStringLiteral("Trip: a/b"),
                              QStringLiteral("--content"), QStringLiteral("Sea."),
                              QStringLiteral("--image"), picture(QStringLiteral("sea.png"))});
    const QString cliTarget = test::homePath() + QStringLiteral("/by-cli");
    const test::ProgramRun run = runProgram({QStringLiteral("export-entry"), id, cliTarget,
                                             QStringLiteral("--lang"), QStringLiteral("en")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QString cliFolder = run.out.trimmed();
    // For a folder, absolutePath gives its parent, so this says that the export was placed
    // directly inside the target.
    EXPECT_EQ(QFileInfo(cliFolder).absolutePath(), cliTarget);

    AppContainer container;
    QList<DiaryEntry> entries = test::await(container.read(diaryControllerProvider)->future());
    // Only the entry just added is kept, and the size check guards the access to entries[0].
    entries.removeIf([&](const DiaryEntry& entry) { return entry.id != id; });
    ASSERT_EQ(entries.size(), 1);
    const QString serviceTarget = test::homePath() + QStringLiteral("/by-service");
    const DiaryExportResult direct = test::await(DiaryExportService().exportEntry(
        serviceTarget, entries[0], AppStrings(QLocale(QLocale::English))));
    container.dispose();

    EXPECT_EQ(QFileInfo(cliFolder).fileName(), QFileInfo(direct.path).fileName());
    const QMap<QString, QByteArray> byCli = filesBelow(cliFolder);
    // Equal maps mean the same set of files with the same bytes, not just the same names.
    EXPECT_EQ(byCli, filesBelow(direct.path));
    EXPECT_TRUE(byCli.contains(QStringLiteral("entry.md")));
    EXPECT_EQ(byCli.keys().filter(QStringLiteral("media/images/")).size(), 1);
}

TEST(CommandLine, AnalyzeAsksTheConfiguredProviderWithTheLaunchKeyAndSavesOnlyWhenAsked) {
    test::FakeChatServer server;
    {
        // The provider settings are written and the container is disposed of before the program
        // first runs, so the run has to find them in storage.
        AppContainer container;
        test::await(container.read(diaryAiSettingsStorageProvider)
                        ->writeConfig(DiaryAiProviderConfig(
                            QStringLiteral("custom"), QString::fromLatin1(server.origin() + "/api"),
                            QStringLiteral("test-model"))));
        // Switches off one part of the analysis; the prompt check further down expects its field
        // to be absent.
        test::await(container.read(diaryAiSettingsStorageProvider)
                        ->writeEmotionalCompanionVisibility(false));
        container.dispose();
    }
    const QString id = added({QStringLiteral("--title"), QStringLiteral("Exam"),
                              QStringLiteral("--content"), QStringLiteral("Nervous but ready.")});
    // The key is handed to each run as an environment setting, and must come back in the request's
    // authorization header.
    const QStringList key{QStringLiteral("DIARY_AI_API_KEY=launch-key")};
    // The reply is JSON inside a JSON string, so it is decoded twice: the outer pass turns \\n
    // into \n, and the inner pass turns that into the line break expected in overview_text.
    server.respond(
        200,
        R"({"choices":[{"message":{"content":"{\"overview_text\":\"Exam eve\\nReady.\",\"tags\":[\"exam\",\"#calm\"],\"question_suggestion_text\":\"Sleep early.\"}"}}]})");

    const test::ProgramRun run = runProgram(
        {QStringLiteral("analyze"), id, QStringLiteral("--lang"), QStringLiteral("en")}, key);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const Json analysis = parse(run.out);
    EXPECT_EQ(analysis["overview_text"], "Exam eve\nReady.");
    // Suggested tags lose their leading #, so #calm comes out as calm, whereas the tags of an
    // entry are shown with it.
    EXPECT_EQ(analysis["suggested_tags"], Json::parse(R"(["exam", "calm"])"));
    EXPECT_EQ(analysis["question_suggestion_text"], "Sleep early.");
    EXPECT_TRUE(analysis["analyzed_at"].is_number_integer());
    // One analysis makes exactly one request; the count is asserted before the first element is
    // used.
    ASSERT_EQ(server.requests().size(), 1);
    const test::RecordedRequest& request = server.requests()[0];
    // The configured address ends in /api, and the program adds the rest of the path.
    EXPECT_EQ(request.path, "/api/chat/completions");
    EXPECT_EQ(request.headers.value("authorization"), "Bearer launch-key");
    const Json body = Json::parse(request.body.toStdString());
    EXPECT_EQ(body["model"], "test-model");
    const std::string system = body["messages"][0]["content"];
    // The switch that is off leaves its part out; English interface, English prompt.
    EXPECT_EQ(system.find("emotional_support_text"), std::string::npos);
    EXPECT_NE(system.find("question_suggestion_text"), std::string::npos);
    EXPECT_NE(system.find("Use English when the language is unclear."), std::string::npos);
    // Without --save the analysis is printed but the entry keeps a null ai_analysis.
    EXPECT_TRUE(
        parse(runProgram({QStringLiteral("show"), id, QStringLiteral("--json")}).out)["ai_analysis"]
            .is_null());

    const test::ProgramRun saved =
        runProgram({QStringLiteral("analyze"), id, QStringLiteral("--save")}, key);
    ASSERT_EQ(saved.status, 0) << saved.err.toStdString();
    const Json stored = parse(
        runProgram({QStringLiteral("show"), id, QStringLiteral("--json")}).out)["ai_analysis"];
    // The comparison covers analyzed_at too, so what was stored is the very analysis that was
    // printed, not a second one.
    EXPECT_EQ(stored, parse(saved.out));

    // A failed request must print nothing on standard output and leave the analysis saved earlier
    // as it was, even with --save.
    server.respond(429, R"({"error":"slow down"})");
    const test::ProgramRun limited =
        runProgram({QStringLiteral("analyze"), id, QStringLiteral("--save")}, key);
    EXPECT_EQ(limited.status, 1);
    EXPECT_EQ(limited.err.trimmed(), QStringLiteral("Diary AI request failed (429)."));
    EXPECT_TRUE(limited.out.isEmpty());
    EXPECT_EQ(
        parse(
            runProgram({QStringLiteral("show"), id, QStringLiteral("--json")}).out)["ai_analysis"],
        stored);
}

TEST(CommandLine, FailuresAndWrongUsageGiveTheirStatusAndLocalisedText) {
    const auto listed = [] { return runProgram({QStringLiteral("list")}).out; };
    const QString id = added({QStringLiteral("--title"), QStringLiteral("Kept")});
    // One run of the program: its arguments, the exit status expected and the text with which its
    // error output must begin.
    struct Case {
        QStringList arguments;
        int status;
        QString error;
    };
    // Taken after the Kept entry is added, so any difference at the end comes from the failing
    // commands.
    const QString before = listed();
    // Well formed as an id, but belonging to no entry, so the lookup fails rather than the
    // argument parsing.
    const QString unknown = QStringLiteral("00000000-0000-4000-8000-000000000000");
    // Status 1 stands for a command that was understood but could not be carried out, and 2 for
    // wrong usage. Restoring the Kept entry fails because it is in the diary, not in the trash;
    // analyzing it fails because these runs are given no key.
    const Case cases[] = {
        {{QStringLiteral("show"), unknown}, 1, QStringLiteral("No entry with the id ") + unknown},
        {{QStringLiteral("--lang"), QStringLiteral("zh"), QStringLiteral("show"), unknown},
         1,
         QStringLiteral("没有这篇日记：") + unknown},
        {{QStringLiteral("trash"), unknown},
         1,
         QStringLiteral("Move to trash failed: No entry in the diary")},
        {{QStringLiteral("restore"), id},
         1,
         QStringLiteral("Restore failed: No entry in the trash")},
        {{QStringLiteral("export-entry"), unknown, test::homePath()},
         1,
         QStringLiteral("No entry with the id")},
        {{QStringLiteral("analyze"), id},
         1,
         QStringLiteral("No diary AI API key configured. Cannot run diary AI analysis.")},
        {{QStringLiteral("add"), QStringLiteral("--title"), QStringLiteral("x"),
          QStringLiteral("--image"), test::homePath() + QStringLiteral("/none.png")},
         1,
         QStringLiteral("Save failed: ")},
        {{QStringLiteral("frob")}, 2, QStringLiteral("Unknown command: frob")},
        {{QStringLiteral("show")}, 2, QStringLiteral("Wrong number of arguments for: show")},
        {{QStringLiteral("list"), QStringLiteral("--bogus")},
         2,
         QStringLiteral("Unknown option: --bogus")},
        {{QStringLiteral("add"), QStringLiteral("--content"), QStringLiteral("x")},
         2,
         QStringLiteral("add needs --title.")},
        {{QStringLiteral("add"), QStringLiteral("--title")},
         2,
         QStringLiteral("Missing value for option: --title")},
        {{QStringLiteral("add"), QStringLiteral("--title"), QStringLiteral("x"),
          QStringLiteral("--mood"), QStringLiteral("zzz")},
         2,
         QStringLiteral("Unknown mood: zzz")},
        {{QStringLiteral("--lang"), QStringLiteral("fr"), QStringLiteral("list")},
         2,
         QStringLiteral("--lang takes zh or en")},
    };
    for (const Case& c : cases) {
        // Cases that do not name a language get English, so the expected texts do not depend on
        // the language in force. Those with --lang keep their own arguments, including the one
        // that tests a refused value.
        const QStringList english =
            c.arguments.contains(QStringLiteral("--lang"))
                ? c.arguments
                : QStringList{QStringLiteral("--lang"), QStringLiteral("en")} + c.arguments;
        const test::ProgramRun run = runProgram(english);
        const std::string label = c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(run.status, c.status) << label << ": " << run.err.toStdString();
        // Only the beginning is compared, since details may follow, as after "Save failed: ".
        EXPECT_TRUE(run.err.startsWith(c.error)) << label << ": " << run.err.toStdString();
        // Wrong usage must also point to the help; failures with status 1 are not held to this.
        if (c.status == 2) EXPECT_TRUE(run.err.contains(QStringLiteral("velmora --help"))) << label;
    }
    // Nothing of the failed writes arrived.
    EXPECT_EQ(listed(), before);
}

TEST(CommandLine, HelpVersionAndTheLanguageSetting) {
    const test::ProgramRun version = runProgram({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("velmora "))) << version.out.toStdString();
    // Asking for help after a command shows the general help, which names other commands, instead
    // of listing entries.
    const test::ProgramRun help = runProgram({QStringLiteral("list"), QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("export-entry <id> <folder>")));
    EXPECT_TRUE(help.out.contains(QStringLiteral("export-package <folder>")));
    EXPECT_TRUE(help.out.contains(QStringLiteral("import-package <folder> --yes")));
    {
        AppContainer container;
        // Stores Chinese as the application language, so the next run shows that the program
        // follows the setting when --lang is absent.
        test::await(container.read(appLanguageStorageProvider)->write(AppLanguage::chinese));
        container.dispose();
    }
    EXPECT_TRUE(runProgram({QStringLiteral("--help")}).out.startsWith(QStringLiteral("用法：")));
    // An explicit --lang wins over the stored language, and is accepted in the form with an equals
    // sign.
    EXPECT_TRUE(runProgram({QStringLiteral("--help"), QStringLiteral("--lang=en")})
                    .out.startsWith(QStringLiteral("Usage:")));
}

TEST(CommandLine, TellsCommandsFromWhatALauncherHandsTheWindow) {
    using cli::isCommandLineInvocation;
    EXPECT_FALSE(isCommandLineInvocation({}));
    // Neither a toolkit option nor its value may be taken for a command, or starting the window
    // with them would fail.
    EXPECT_FALSE(
        isCommandLineInvocation({QStringLiteral("-platform"), QStringLiteral("offscreen")}));
    EXPECT_FALSE(isCommandLineInvocation({QStringLiteral("file:///home/a/b.png")}));
    // A language alone asks for nothing to be done, so it still opens the window; adding list
    // makes it a command.
    EXPECT_FALSE(isCommandLineInvocation({QStringLiteral("--lang"), QStringLiteral("en")}));
    EXPECT_TRUE(isCommandLineInvocation(
        {QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("list")}));
    EXPECT_TRUE(isCommandLineInvocation({QStringLiteral("--version")}));
    // A mistyped word counts as a command, so it can be reported as unknown instead of opening the
    // window.
    EXPECT_TRUE(isCommandLineInvocation({QStringLiteral("lst")}));
}
