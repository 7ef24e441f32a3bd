/*
 * Checks, with tables of cases, how an export names its folder and media files and how it writes a
 * path as a Markdown link destination. The results depend on the arguments alone: the source paths
 * need not exist, and names already taken are passed in as a set. Each case runs under a trace
 * with its description or path, so a failure tells which row broke.
 */
#include "core/export/export_names.h"
#include "core/export/export_documents.h"
#include "core/localization/app_strings.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

const QDateTime kCreatedAt(QDate(2025, 5, 3), QTime(14, 5));

AppStrings english() {
    return AppStrings(QLocale(QLocale::English));
}
AppStrings chinese() {
    return AppStrings(QLocale(QLocale::Chinese));
}

}  // namespace

TEST(ExportNamesTest, FolderNameForTitles) {
    const QString emoji = QStringLiteral("😀");  // two UTF-16 units
    struct Case {
        const char* what;
        QString title;
        bool inChinese;
        QString expected;
    };
    // A run of forbidden characters and white space becomes one underscore, and none is left at
    // the ends: "a/b: c?" gives a_b_c. A blank title takes the translated fallback, but one that
    // cleans to nothing, such as "?*:", becomes "entry". The limit is 48 UTF-16 units: 46 letters
    // and an emoji fit exactly, 47 and an emoji would need 49 and lose the emoji, and 30 emoji, 60
    // units, are cut to 24.
    const QList<Case> cases = {
        {"plain title", "Rainy day", false, "2025-05-03_Rainy_day"},
        {"empty title", "", false, "2025-05-03_Untitled_entry"},
        {"blank title in Chinese", "  \t ", true, QStringLiteral("2025-05-03_无标题日记")},
        {"forbidden characters", "a/b: c?", false, "2025-05-03_a_b_c"},
        {"every forbidden character", R"(<x>:"/\|?*y)", false, "2025-05-03_x_y"},
        {"only forbidden characters", "?*:", false, "2025-05-03_entry"},
        {"white space runs", "  tabs\tand\n\nlines  ", false, "2025-05-03_tabs_and_lines"},
        {"long title", QString(60, 'A'), false, "2025-05-03_" + QString(48, 'A')},
        {"exactly 48", QString(48, 'B'), false, "2025-05-03_" + QString(48, 'B')},
        {"long Chinese title", QString(50, QChar(0x65E5)), true,
         "2025-05-03_" + QString(48, QChar(0x65E5))},
        {"emoji across the cut", QString(47, 'a') + emoji + "tail", false,
         "2025-05-03_" + QString(47, 'a')},
        {"emoji ending at the cut", QString(46, 'a') + emoji + "tail", false,
         "2025-05-03_" + QString(46, 'a') + emoji},
        {"emoji only", emoji.repeated(30), false, "2025-05-03_" + emoji.repeated(24)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name =
            exportDirectoryName(kCreatedAt, c.title, c.inChinese ? chinese() : english());
        EXPECT_EQ(name.toStdString(), c.expected.toStdString());
        // No lone surrogate: the name survives the trip through UTF-8.
        EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name);
    }
}

TEST(ExportNamesTest, FolderNameUsesTheLocalCreationDay) {
    // One second before midnight in local time. In a zone behind UTC the same moment is already 1
    // January there, so a name built from the UTC date would show the wrong day and year.
    const QDateTime lateEvening(QDate(2025, 12, 31), QTime(23, 59, 59));
    EXPECT_EQ(exportDirectoryName(lateEvening, "New year", english()).toStdString(),
              "2025-12-31_New_year");
}

TEST(ExportNamesTest, MediaFileNames) {
    struct Case {
        const char* what;
        QString source;
        QString subfolder;
        // Holds paths relative to the export folder, not bare names. That is why a taken
        // media/images/IMG.jpg does not hinder the same name under audio. The case is const, so
        // the call leaves the set as it was and does not record the name it returns.
        QSet<QString> used;
        QString expected;
    };
    // The part before the last dot is cleaned and trimmed on its own: "a:b  c.tar.gz" splits into
    // "a:b  c.tar" and ".gz" and gives "a b c.tar.gz", and " IMG 1 .jpg" also loses the space
    // before its extension. Forbidden characters turn into spaces here, not underscores. The
    // number goes between the two parts and starts at 2, taking the first one that is free.
    const QList<Case> cases = {
        {"first use", "/a/IMG.jpg", "images", {}, "IMG.jpg"},
        {"second of the same name", "/b/IMG.jpg", "images", {"media/images/IMG.jpg"}, "IMG_2.jpg"},
        {"third of the same name",
         "/c/IMG.jpg",
         "images",
         {"media/images/IMG.jpg", "media/images/IMG_2.jpg"},
         "IMG_3.jpg"},
        {"same name in another folder", "/a/IMG.jpg", "audio", {"media/images/IMG.jpg"}, "IMG.jpg"},
        {"leading dot only", "/a/.jpg", "images", {}, ".jpg"},
        {"stem cleans to nothing", "/a/?*.png", "images", {}, "file.png"},
        {"no extension", "/a/README", "video", {}, "README"},
        {"only the last dot starts the extension", "/a/a:b  c.tar.gz", "video", {}, "a b c.tar.gz"},
        {"spaces are kept", "/a/IMG 1.jpg", "images", {}, "IMG 1.jpg"},
        {"space runs become one", "/a/IMG   1.jpg", "images", {}, "IMG 1.jpg"},
        {"tabs and line breaks become a space", "/a/IMG\t1\r\n2.jpg", "images", {}, "IMG 1 2.jpg"},
        {"spaces beyond ASCII are kept",
         QStringLiteral("/a/IMG\u00A01\u30002\u20283.jpg"),
         "images",
         {},
         QStringLiteral("IMG\u00A01\u30002\u20283.jpg")},
        {"ends are trimmed", "/a/ IMG 1 .jpg", "images", {}, "IMG 1.jpg"},
        {"nothing to clean",
         QStringLiteral("/a/日记 2025-05-03 (1).jpg"),
         "images",
         {},
         QStringLiteral("日记 2025-05-03 (1).jpg")},
        {"number before the extension",
         "/b/IMG 1.jpg",
         "images",
         {"media/images/IMG 1.jpg"},
         "IMG 1_2.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(uniqueExportFileName(c.source, c.subfolder, c.used).toStdString(),
                  c.expected.toStdString());
    }
}

TEST(ExportNamesTest, MarkdownDestinationsNeedingBracketsGetThem) {
    // A space or a round bracket could end a bare destination early, so such paths are wrapped in
    // angle brackets. Inside them "<" and ">" need a backslash, written twice in these literals
    // but once in the result. Square brackets, "#", underscores and Chinese characters need no
    // wrapping.
    const QList<QPair<QString, QString>> cases = {
        {"media/images/IMG.jpg", "media/images/IMG.jpg"},
        {QStringLiteral("media/images/日记_[1]#2.jpg"),
         QStringLiteral("media/images/日记_[1]#2.jpg")},
        {"media/images/IMG 1.jpg", "<media/images/IMG 1.jpg>"},
        {"media/video/trip(1).mov", "<media/video/trip(1).mov>"},
        {"media/video/a)b.mov", "<media/video/a)b.mov>"},
        {"media/audio/x.m<4a", "<media/audio/x.m\\<4a>"},
        {"media/audio/x.m>4a", "<media/audio/x.m\\>4a>"},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(markdownLinkDestination(path).toStdString(), expected.toStdString());
    }
}
