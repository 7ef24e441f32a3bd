/*
 * Runs real exports of diary entries inside a folder of each test's own and checks what lands on
 * disk. The helpers build an entry and its source files, exportNow hands them to
 * DiaryExportService and waits, and the reading helpers compare folder names, documents and copied
 * media with expected values. The later tests look at numbering beside earlier exports, at
 * cleaning up after a failure, at the threads used and at a service destroyed during an export.
 * Some of them pass the service a copy function of their own, which lets them stop, watch or hold
 * a copy at a chosen moment.
 */
#include "core/export/diary_export_service.h"

#include "core/container/app_container.h"
#include "core/export/diary_export_providers.h"

#include "file_size_limit.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>

using namespace velmora;
using velmora::test::await;

namespace {

// Each test works in a folder of its own: the tests of one run share a HOME.
QString home(const QString& relative) {
    // The path is built from the running test, so home() works only inside a test body. In a
    // parameterised test both names contain a slash. Only the one in the test name is replaced, so
    // the suite's "BothLanguages/" stays as one more folder level, which writeFile creates as
    // needed.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString own = QString::fromUtf8(test->test_suite_name()) + u'.' +
                        QString::fromUtf8(test->name()).replace(u'/', u'.');
    return QDir(test::homePath()).filePath(own + u'/' + relative);
}

// Creates the parent folders first, because opening a QFile does not make them. The path is
// returned so that a call can stand directly inside media(...) when an entry is built.
QString writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from one that is empty, so a missing
    // document fails with a readable difference.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString readText(const QString& path) {
    return QString::fromUtf8(readFile(path));
}

// Texts are compared as UTF-8 so that a failure shows them readably.
std::string utf8(const QString& text) {
    return text.toStdString();
}

// The names in a folder, sorted, joined with "|".
std::string entriesOf(const QString& folder) {
    // Hidden entries are listed too, so a hidden leftover in an export folder would make the
    // comparison fail. A folder that does not exist gives an empty string.
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)
        .join(u'|')
        .toStdString();
}

// The id comes from the file name alone, so the two "IMG 1.jpg" photos of fixtureEntry share one
// id and differ only by path.
DiaryMedia media(MediaType type, const QString& path,
                 std::optional<QString> durationLabel = std::nullopt) {
    DiaryMedia item;
    item.id = "media-" + QFileInfo(path).fileName();
    item.type = type;
    item.path = path;
    item.durationLabel = std::move(durationLabel);
    return item;
}

// The time is fixed because the expected texts depend on it: the day starts the folder name, and
// 14:05:30 appears in the documents as 14:05, without its seconds.
DiaryEntry plainEntry(const QString& title) {
    DiaryEntry entry;
    entry.id = "3f1c2d4e-0000-4000-8000-000000000001";
    entry.title = title;
    entry.mood = *DiaryMood::byId("calm");
    entry.createdAt = QDateTime(QDate(2025, 5, 3), QTime(14, 5, 30));
    return entry;
}

// One entry with every kind of attachment: two photos of the same name from
// different folders, names with spaces and brackets, recordings with and
// without a duration, and a recording whose file is gone.
DiaryEntry fixtureEntry() {
    // The spaces and line breaks around the title, content, location and analysis texts are
    // deliberate: the expected documents show each text trimmed at both ends, while the break
    // between "Line one" and "Line two" stays.
    DiaryEntry entry = plainEntry("  Rainy day  ");
    entry.content = "\n  Line one\nLine two  \n";
    entry.mood = *DiaryMood::byId("happy");
    entry.location = " Home ";
    entry.tags = {"#walk", "#rain"};
    DiaryEntryAiAnalysis analysis;
    analysis.overviewText = " A calm walk. ";
    analysis.suggestedTags = {"walk", "rain"};
    analysis.emotionalSupportText = "Rain can be soothing.\n";
    analysis.questionSuggestionText = " Try a longer route.";
    entry.aiAnalysis = analysis;
    // The kinds are mixed on purpose. The documents group them as images, audio and videos, and
    // keep this order inside each group, so store/a gets "IMG 1.jpg" and store/b, coming later,
    // gets "IMG 1_2.jpg". The path of lost.m4a is only computed, never written, which is what
    // makes that recording missing.
    entry.media = {
        media(MediaType::image, writeFile(home("store/a/IMG 1.jpg"), "first photo")),
        media(MediaType::audio, home("store/gone/lost.m4a"), "00:12"),
        media(MediaType::video, writeFile(home("store/c/clip.mp4"), "clip")),
        media(MediaType::image, writeFile(home("store/b/IMG 1.jpg"), "second photo")),
        media(MediaType::audio, writeFile(home("store/c/voice.m4a"), "voice"), "01:05"),
        media(MediaType::image, writeFile(home("store/c/sunset.jpg"), "sunset")),
        media(MediaType::video, writeFile(home("store/c/trip (1).mov"), "trip"), "00:30"),
    };
    return entry;
}

// The text must match to the byte. Sections after the content are set off by two blank lines, a
// duration appears only where the item has one, and the lost recording is absent. Of the last two
// round brackets the first closes the link and the second ends the raw string, so the document has
// no final line break.
const char* kEnglishMarkdown = R"(# Rainy day

- Created at: 2025-05-03 14:05
- Mood: 😄 Happy
- Location: Home
- Tags: #walk, #rain

## Content

Line one
Line two


## AI diary assistant

### Summary

A calm walk.

### Suggested tags

walk, rain

### Emotional companion

Rain can be soothing.

### AI tips

Try a longer route.


## Images

![IMG 1.jpg](<media/images/IMG 1.jpg>)
![IMG 1_2.jpg](<media/images/IMG 1_2.jpg>)
![sunset.jpg](media/images/sunset.jpg)


## Audio

- [Audio 01:05: voice.m4a](media/audio/voice.m4a)


## Videos

- [Video: clip.mp4](media/video/clip.mp4)
- [Video 00:30: trip (1).mov](<media/video/trip (1).mov>))";

// Holds the same facts as the Markdown, but media are bare paths relative to the export folder,
// with neither labels nor durations. Suggested tags stand on the line of their heading, unlike the
// other analysis parts, which start on the next line.
const char* kEnglishPlainText = R"(Rainy day

Created at: 2025-05-03 14:05
Mood: 😄 Happy
Location: Home
Tags: #walk, #rain

Content:
Line one
Line two

AI diary assistant:
Summary:
A calm walk.

Suggested tags: walk, rain

Emotional companion:
Rain can be soothing.

AI tips:
Try a longer route.


Images:
- media/images/IMG 1.jpg
- media/images/IMG 1_2.jpg
- media/images/sunset.jpg


Audio:
- media/audio/voice.m4a


Videos:
- media/video/clip.mp4
- media/video/trip (1).mov)";

// Only the headings, labels and mood name change with the language; the user's own text, the file
// names and the date format do not. Media labels use the full-width colon "：" before the name,
// whereas the field lines keep the ASCII colon and a space.
const char* kChineseMarkdown = R"(# Rainy day

- 时间: 2025-05-03 14:05
- 心情: 😄 开心
- 地点: Home
- 标签: #walk, #rain

## 内容

Line one
Line two


## AI 日记助手

### 日记总结

A calm walk.

### 推荐标签

walk, rain

### 情绪陪伴

Rain can be soothing.

### AI 小建议

Try a longer route.


## 图片

![IMG 1.jpg](<media/images/IMG 1.jpg>)
![IMG 1_2.jpg](<media/images/IMG 1_2.jpg>)
![sunset.jpg](media/images/sunset.jpg)


## 音频

- [录音 01:05：voice.m4a](media/audio/voice.m4a)


## 视频

- [视频：clip.mp4](media/video/clip.mp4)
- [视频 00:30：trip (1).mov](<media/video/trip (1).mov>))";

// Follows the English plain text line for line, with ASCII colons after the headings as well.
const char* kChinesePlainText = R"(Rainy day

时间: 2025-05-03 14:05
心情: 😄 开心
地点: Home
标签: #walk, #rain

内容:
Line one
Line two

AI 日记助手:
日记总结:
A calm walk.

推荐标签: walk, rain

情绪陪伴:
Rain can be soothing.

AI 小建议:
Try a longer route.


图片:
- media/images/IMG 1.jpg
- media/images/IMG 1_2.jpg
- media/images/sunset.jpg


音频:
- media/audio/voice.m4a


视频:
- media/video/clip.mp4
- media/video/trip (1).mov)";

AppStrings stringsFor(bool chinese) {
    return AppStrings(QLocale(chinese ? QLocale::Chinese : QLocale::English));
}

// Waits for the export to end and lets its exception through, which the failure tests rely on. A
// temporary service or AppStrings passed here lives until the wait is over, since both belong to
// the full expression of the call.
DiaryExportResult exportNow(const DiaryExportService& service, const QString& target,
                            const DiaryEntry& entry, bool chinese = false) {
    return await(service.exportEntry(target, entry, stringsFor(chinese)));
}

}  // namespace

// The parameter is true for Chinese and false for English.
class DiaryExportLanguageTest : public ::testing::TestWithParam<bool> {};

TEST_P(DiaryExportLanguageTest, WritesTheEntryAndSortsItsMedia) {
    const bool chinese = GetParam();
    const DiaryEntry entry = fixtureEntry();
    DiaryExportService service;

    const DiaryExportResult result = exportNow(service, home("exports"), entry, chinese);

    // The title's outer spaces are gone and the inner one has become an underscore. Media file
    // names, in contrast, keep their spaces.
    EXPECT_EQ(utf8(result.path), utf8(home("exports/2025-05-03_Rainy_day")));
    EXPECT_EQ(readFile(result.path + "/entry.md").toStdString(),
              chinese ? kChineseMarkdown : kEnglishMarkdown);
    EXPECT_EQ(readFile(result.path + "/entry.txt").toStdString(),
              chinese ? kChinesePlainText : kEnglishPlainText);
    EXPECT_EQ(entriesOf(result.path), "entry.md|entry.txt|media");
    EXPECT_EQ(entriesOf(result.path + "/media"), "audio|images|video");
    EXPECT_EQ(entriesOf(result.path + "/media/images"), "IMG 1.jpg|IMG 1_2.jpg|sunset.jpg");
    EXPECT_EQ(entriesOf(result.path + "/media/audio"), "voice.m4a");
    EXPECT_EQ(entriesOf(result.path + "/media/video"), "clip.mp4|trip (1).mov");
    // The contents prove which source received which name; the listing above would look the same
    // if the two photos had been swapped.
    EXPECT_EQ(readFile(result.path + "/media/images/IMG 1.jpg"), "first photo");
    EXPECT_EQ(readFile(result.path + "/media/images/IMG 1_2.jpg"), "second photo");
    // The sources stay where they were.
    EXPECT_EQ(readFile(home("store/b/IMG 1.jpg")), "second photo");
}

// The returned word becomes the end of the test name, and through home() part of the folder, so
// the two languages never export into the same place.
INSTANTIATE_TEST_SUITE_P(BothLanguages, DiaryExportLanguageTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Chinese" : "English"; });

TEST(DiaryExportServiceTest, BareEntryShowsTheFallbacksAndNoMissingMedia) {
    DiaryEntry entry = plainEntry("   ");
    entry.location = "  ";
    // An analysis that is present but holds only a blank text and no tags must count as empty: the
    // expected documents have no AI section at all, not even its heading.
    entry.aiAnalysis = DiaryEntryAiAnalysis{" ", {}, std::nullopt, std::nullopt, std::nullopt};
    entry.media = {media(MediaType::audio, home("store/deleted.m4a"), "00:05")};
    DiaryExportService service;

    const DiaryExportResult english = exportNow(service, home("bare"), entry);
    // Goes into the same target as the English export, yet needs no number, because the fallback
    // title is translated and the folder names differ.
    const DiaryExportResult chinese = exportNow(service, home("bare"), entry, true);

    EXPECT_EQ(utf8(english.path), utf8(home("bare/2025-05-03_Untitled_entry")));
    EXPECT_EQ(utf8(readText(english.path + "/entry.md")),
              "# Untitled entry\n\n- Created at: 2025-05-03 14:05\n- Mood: 😌 Calm\n"
              "- Location: Not provided\n- Tags: No tags\n\n## Content\n\nNo content");
    EXPECT_EQ(utf8(readText(english.path + "/entry.txt")),
              "Untitled entry\n\nCreated at: 2025-05-03 14:05\nMood: 😌 Calm\n"
              "Location: Not provided\nTags: No tags\n\nContent:\nNo content");
    EXPECT_EQ(utf8(chinese.path), utf8(home("bare/2025-05-03_无标题日记")));
    EXPECT_EQ(utf8(readText(chinese.path + "/entry.txt")),
              "无标题日记\n\n时间: 2025-05-03 14:05\n心情: 😌 平静\n地点: 未填写\n标签: 无标签\n\n"
              "内容:\n暂无内容");
    // No media folder for a recording whose file is gone.
    EXPECT_EQ(entriesOf(english.path), "entry.md|entry.txt");
}

TEST(DiaryExportServiceTest, LongTitleIsCutInTheFolderNameOnly) {
    // QString counts UTF-16 units and the emoji takes two, so it fills units 48 and 49. A cut at
    // 48 would split the pair; the emoji is dropped whole and 47 letters remain.
    const QString title = QString(47, 'a') + QStringLiteral("😀 and more words");
    DiaryExportService service;

    const DiaryExportResult result = exportNow(service, home("long"), plainEntry(title));

    EXPECT_EQ(utf8(result.path), utf8(home("long/2025-05-03_" + QString(47, 'a'))));
    EXPECT_TRUE(readText(result.path + "/entry.md").startsWith("# " + title + "\n"));
    EXPECT_TRUE(readText(result.path + "/entry.txt").startsWith(title + "\n"));
}

// A taken name gets " (2)", then " (3)", and nothing is merged or overwritten. The numbering of
// media starts afresh in each export, which is why all three folders contain pic.png and none a
// pic_2.png.
TEST(DiaryExportServiceTest, LaterExportsGoBesideTheFirst) {
    DiaryEntry entry = plainEntry("Rainy day");
    entry.media = {media(MediaType::image, writeFile(home("store/pic.png"), "png"))};
    DiaryExportService service;

    const QString first = exportNow(service, home("exports"), entry).path;
    const QString second = exportNow(service, home("exports"), entry).path;
    const QString third = exportNow(service, home("exports"), entry).path;

    EXPECT_EQ(utf8(first), utf8(home("exports/2025-05-03_Rainy_day")));
    EXPECT_EQ(utf8(second), utf8(home("exports/2025-05-03_Rainy_day (2)")));
    EXPECT_EQ(utf8(third), utf8(home("exports/2025-05-03_Rainy_day (3)")));
    for (const QString& path : {first, second, third}) {
        EXPECT_EQ(entriesOf(path), "entry.md|entry.txt|media");
        EXPECT_EQ(readFile(path + "/media/images/pic.png"), "png");
    }
}

// The search for a free name has to regard a plain file as taken just like a folder. The file
// keeps its bytes and the export moves on to " (2)".
TEST(DiaryExportServiceTest, NameTakenByAPlainFileIsSkipped) {
    writeFile(home("exports/2025-05-03_Rainy_day"), "not a folder");
    DiaryExportService service;

    const QString path = exportNow(service, home("exports"), plainEntry("Rainy day")).path;

    EXPECT_EQ(utf8(path), utf8(home("exports/2025-05-03_Rainy_day (2)")));
    EXPECT_EQ(readFile(home("exports/2025-05-03_Rainy_day")), "not a folder");
    EXPECT_EQ(entriesOf(path), "entry.md|entry.txt");
}

TEST(DiaryExportServiceTest, MissingTargetFolderIsCreatedWithItsParents) {
    DiaryExportService service;

    const QString path = exportNow(service, home("new/nested/target"), plainEntry("x")).path;

    EXPECT_EQ(utf8(path), utf8(home("new/nested/target/2025-05-03_x")));
    EXPECT_TRUE(QFileInfo(path + "/entry.md").isFile());
}

TEST(DiaryExportServiceTest, TargetThatCannotBeMadeFailsWithItsPath) {
    writeFile(home("blocked"), "file");
    // The first target fails because its parent is a file. In the second, "made" can be created
    // but a name of 300 characters goes beyond the usual limit of 255, so the failure comes after
    // one folder already exists.
    const QList<QPair<const char*, QString>> cases = {
        {"a file in the way", home("blocked/exports")},
        {"a name too long, below a parent that had to be made", home("made/" + QString(300, 'n'))},
    };
    for (const auto& [what, target] : cases) {
        SCOPED_TRACE(what);
        try {
            exportNow(DiaryExportService(), target, plainEntry("x"));
            // Records the failure without leaving the test, so the other case still runs.
            ADD_FAILURE() << "the export succeeded";
        } catch (const std::runtime_error& error) {
            const QString text = QString::fromUtf8(error.what());
            EXPECT_TRUE(text.startsWith("Cannot create the folder " + target + ": ")) << utf8(text);
        }
    }
    EXPECT_EQ(readFile(home("blocked")), "file");
    // The parent made on the way to the failing folder has to be removed again.
    EXPECT_FALSE(QFileInfo::exists(home("made")));
}

TEST(DiaryExportServiceTest, FullDiskFailsAndLeavesNoUnfinishedExport) {
    const QString exportPath = home("out/exports/2025-05-03_Rainy_day");
    // Written before any limit is in force, because the test depends on a file of these 8192 bytes
    // not fitting under it.
    const QString big = writeFile(home("store/big.jpg"), QByteArray(8192, 'x'));
    struct Case {
        const char* what;
        QList<DiaryMedia> media;
        QString content;
        QString expectedStart;
    };
    // In the first case small.jpg is copied before big.jpg fails, so there is a finished file to
    // clean up as well. In the second the heading and fields come on top of 4096 characters, and
    // the message names entry.md although entry.txt would hold the same content, so the Markdown
    // file is written first.
    const QList<Case> cases = {
        {"a photo stops part way",
         {media(MediaType::image, writeFile(home("store/small.jpg"), "small")),
          media(MediaType::image, big)},
         "",
         "Cannot copy " + big + " to " + exportPath + "/media/images/big.jpg: "},
        {"the Markdown file stops part way",
         {},
         QString(4096, 'c'),
         "Cannot write " + exportPath + "/entry.md: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DiaryEntry entry = plainEntry("Rainy day");
        entry.media = c.media;
        entry.content = c.content;
        // Declared outside the limited block so that the checks run once the limit is gone. If the
        // export succeeded, the text stays empty and the first check fails.
        QString text;
        {
            test::FileSizeLimit limit;
            try {
                exportNow(DiaryExportService(), home("out/exports"), entry);
            } catch (const std::runtime_error& error) {
                text = QString::fromUtf8(error.what());
            }
        }

        EXPECT_TRUE(text.startsWith(c.expectedStart)) << utf8(text);
        EXPECT_TRUE(text.contains("too large")) << utf8(text);
        // The folders this export made are gone; the folder above them stays.
        EXPECT_FALSE(QFileInfo::exists(home("out")));
        // The test's own folder existed before the export, through the files in store, so it must
        // survive. As "out" is gone, the next case starts from the same state and its folder again
        // needs no number.
        EXPECT_TRUE(QFileInfo(home("")).isDir());
    }
    EXPECT_TRUE(QFileInfo(big).isFile());
}

TEST(DiaryExportServiceTest, FailedCopyRemovesOnlyThisExport) {
    DiaryEntry entry = plainEntry("Rainy day");
    entry.media = {media(MediaType::image, writeFile(home("store/one.jpg"), "1")),
                   media(MediaType::video, writeFile(home("store/two.mp4"), "2"))};
    // This export takes the plain folder name first, so the failing one has to work beside it
    // under another name, and a clean-up aimed at the wrong folder would show.
    const QString earlier = exportNow(DiaryExportService(), home("exports"), entry).path;
    writeFile(home("exports/keep.txt"), "mine");
    // The photo is really copied and only the video throws, so the export breaks off with a file
    // already in its folder. The exception must reach the caller with its text unchanged.
    DiaryExportService failing([](const QString& source, const QString& destination) {
        if (source.endsWith("two.mp4")) throw std::runtime_error("No space left on device");
        copyExportFile(source, destination);
    });

    try {
        exportNow(failing, home("exports"), entry);
        FAIL() << "the export succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "No space left on device");
    }

    // No "(2)" folder is left, and neither the earlier export nor the unrelated file was touched.
    EXPECT_EQ(entriesOf(home("exports")), "2025-05-03_Rainy_day|keep.txt");
    EXPECT_EQ(entriesOf(earlier), "entry.md|entry.txt|media");
}

TEST(DiaryExportServiceTest, CopiesRunOffTheCallingThreadAndReportProgress) {
    DiaryEntry entry = plainEntry("Photos");
    for (int i = 0; i < 20; ++i) {
        entry.media.append(
            media(MediaType::image, writeFile(home(QString("store/p%1/IMG.jpg").arg(i)), "photo")));
    }
    entry.media.insert(5, media(MediaType::image, home("store/gone.jpg")));
    // The set and the mutex are shared with the copy function, which runs on other threads, so
    // each holder keeps them alive.
    auto copyThreads = std::make_shared<QSet<QThread*>>();
    auto mutex = std::make_shared<std::mutex>();
    // Guards the set in case several copies run at once. The lock is released before the copying
    // itself, so it does not force the copies into a sequence.
    DiaryExportService service([copyThreads, mutex](const QString& from, const QString& to) {
        {
            std::lock_guard lock(*mutex);
            copyThreads->insert(QThread::currentThread());
        }
        copyExportFile(from, to);
    });
    QList<QPair<int, int>> progress;
    // Filled without a lock, which is right only because progress is reported on the calling
    // thread; the check after the export confirms that.
    QSet<QThread*> progressThreads;

    const DiaryExportResult result = await(
        service.exportEntry(home("exports"), entry, stringsFor(false), [&](int done, int total) {
            progress.append({done, total});
            progressThreads.insert(QThread::currentThread());
        }));

    // Without this check the next one would also pass if the copy function had never been called.
    EXPECT_FALSE(copyThreads->isEmpty());
    EXPECT_FALSE(copyThreads->contains(QThread::currentThread()));
    EXPECT_EQ(progressThreads, QSet<QThread*>({QThread::currentThread()}));
    // Stops the test here on a wrong size, since the loop reads all 21 positions. The reports must
    // run from 1 of 21 to 21 of 21 without a gap, a repeat or a change of the total.
    ASSERT_EQ(progress.size(), 21);
    for (int i = 0; i < 21; ++i) EXPECT_EQ(progress.at(i), qMakePair(i + 1, 21));
    const QStringList names = QDir(result.path + "/media/images").entryList(QDir::Files);
    EXPECT_EQ(names.size(), 20);
    EXPECT_TRUE(names.contains("IMG.jpg"));
    // The first photo keeps its name and the second becomes IMG_2.jpg, so 20 photos end at
    // IMG_20.jpg. The missing one uses up no number.
    EXPECT_TRUE(names.contains("IMG_20.jpg"));
}

TEST(DiaryExportServiceTest, ExportOutlivesItsService) {
    DiaryEntry entry = plainEntry("Kept");
    entry.media = {media(MediaType::audio, writeFile(home("store/a.m4a"), "audio"))};
    // Two semaphores fix the order: the copy signals that it has begun, then waits until the test
    // lets it go on.
    auto copyStarted = std::make_shared<QSemaphore>();
    auto mayCopy = std::make_shared<QSemaphore>();
    auto service = std::make_unique<DiaryExportService>(
        [copyStarted, mayCopy](const QString& from, const QString& to) {
            copyStarted->release();
            mayCopy->acquire();
            copyExportFile(from, to);
        });

    auto task = service->exportEntry(home("exports"), entry, stringsFor(false));
    ASSERT_TRUE(test::waitUntil([&] { return copyStarted->available() == 1; }));
    // The service is destroyed while the copy is held. Releasing the copy first could let the
    // export finish before the reset, and the test would prove nothing.
    service.reset();
    mayCopy->release();
    const DiaryExportResult result = await(std::move(task));

    EXPECT_EQ(readFile(result.path + "/media/audio/a.m4a"), "audio");
    EXPECT_TRUE(
        readText(result.path + "/entry.md").endsWith("- [Audio: a.m4a](media/audio/a.m4a)"));
}

TEST(DiaryExportServiceTest, ContainerHoldsOneService) {
    AppContainer container;
    auto first = container.read(diaryExportServiceProvider);
    // Two null results would also be equal, so the first is checked before the comparison.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(container.read(diaryExportServiceProvider), first);
}
