/*
 * Checks the image preview page against hand-built media: which time and place it shows, what
 * route data it accepts, and how it looks without a picture, with an unreadable one and at two
 * widths. Route data reaches the page as ImagePreviewData, which holds the media and an optional
 * time and place from its entry. The tests build the page directly, without a router, and find its
 * parts by object name, so renaming such an object breaks them. Picture loading and layout are
 * waited for with test::waitUntil before the checks that depend on them.
 */
#include "ui/pages/image_preview_page.h"

#include "media_test_files.h"
#include "test_support.h"

#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Differs from kEntry in both date and time, so a value taken from the wrong source shows up in
// the comparison.
const QDateTime kAdded(QDate(2026, 1, 2), QTime(9, 5));
const QDateTime kEntry(QDate(2025, 12, 31), QTime(23, 59));

TEST(ImagePreviewPageTest, OwnTimeAndPlaceFirstThenTheEntrys) {
    QLocale::setDefault(QLocale(QLocale::English));
    struct Case {
        const char* name;
        std::optional<QDateTime> addedAt;
        std::optional<QString> mediaPlace;
        std::optional<QDateTime> entryTime;
        std::optional<QString> entryPlace;
        QString time;
        QString place;
    };
    // The entry's place is used when the media has no place at all, not when its place is blank: a
    // media place of three spaces with an entry in Paris still gives "Not provided". Text is
    // trimmed, so " Hangzhou " shows as "Hangzhou".
    const Case cases[] = {
        {"bare media", {}, {}, {}, {}, "Not provided", "Not provided"},
        {"own values", kAdded, QStringLiteral(" Hangzhou "), kEntry, QStringLiteral("Paris"), "2026-01-02 09:05",
         "Hangzhou"},
        {"entry values", {}, {}, kEntry, QStringLiteral("  Paris "), "2025-12-31 23:59", "Paris"},
        {"blank own place", {}, QStringLiteral("   "), {}, QStringLiteral("Paris"), "Not provided", "Not provided"},
        {"blank entry place", {}, {}, {}, QStringLiteral(""), "Not provided", "Not provided"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiaryMedia media;
        media.id = QStringLiteral("p");
        // No such picture is expected to load; time and place must not depend on it.
        media.path = QStringLiteral("/nonexistent.png");
        media.addedAt = c.addedAt;
        media.location = c.mediaPlace;
        ImagePreviewPage page(ImagePreviewData{media, c.entryTime, c.entryPlace});
        EXPECT_EQ(page.timeValue(), c.time);
        EXPECT_EQ(page.locationValue(), c.place);
        // The card shows those values under their labels.
        auto* timeItem = page.findChild<MetadataItem*>(QStringLiteral("image-preview-time"));
        auto* placeItem = page.findChild<MetadataItem*>(QStringLiteral("image-preview-location"));
        // Stops the test here if either item is missing, since the next lines dereference both.
        ASSERT_TRUE(timeItem && placeItem);
        EXPECT_EQ(timeItem->label(), QStringLiteral("Photo uploaded at"));
        EXPECT_EQ(timeItem->value(), c.time);
        EXPECT_EQ(placeItem->label(), QStringLiteral("Photo upload location"));
        EXPECT_EQ(placeItem->value(), c.place);
    }
}

TEST(ImagePreviewPageTest, RouteValueWrapsABareMediaAndRejectsAnythingElse) {
    DiaryMedia media;
    media.id = QStringLiteral("m");
    media.addedAt = kAdded;
    auto wrapped = ImagePreviewData::fromRouteExtra(std::any(media));
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->media.id, QStringLiteral("m"));
    EXPECT_FALSE(wrapped->entryTime);
    EXPECT_FALSE(wrapped->entryLocation);
    // A complete ImagePreviewData keeps its entry values, unlike the bare media above, which gets
    // none.
    auto full = ImagePreviewData::fromRouteExtra(std::any(ImagePreviewData{media, kEntry, QStringLiteral("Rome")}));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->entryLocation, QStringLiteral("Rome"));
    // Neither a string nor an empty std::any yields a value, so a wrong route argument ends in the
    // empty page instead of an exception.
    EXPECT_FALSE(ImagePreviewData::fromRouteExtra(std::any(QStringLiteral("media"))));
    EXPECT_FALSE(ImagePreviewData::fromRouteExtra(std::any()));
}

TEST(ImagePreviewPageTest, WithoutMediaShowsTheEmptyText) {
    QLocale::setDefault(QLocale(QLocale::English));
    ImagePreviewPage page(std::nullopt);
    EXPECT_EQ(page.title(), QStringLiteral("Image preview"));
    auto* empty = page.findChild<QLabel*>(QStringLiteral("image-preview-empty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), QStringLiteral("No image selected for preview."));
    // No viewer exists in this state, so callers must check the pointer before using it.
    EXPECT_EQ(page.viewer(), nullptr);
}

TEST(ImagePreviewPageTest, UndecodableFileShowsBrokenAndTheCardStays) {
    QTemporaryDir dir;
    const QString good = test::writeTestImage(dir.filePath("ok.png"), {64, 48}, Qt::yellow);
    DiaryMedia media;
    media.path = good;
    ImagePreviewPage page(ImagePreviewData{media, {}, {}});
    // The status starts from loading, so the checks wait until it has settled on ready or broken.
    ASSERT_TRUE(test::waitUntil([&] { return page.viewer()->status() != ImagePreviewViewer::Status::loading; }));
    EXPECT_EQ(page.viewer()->status(), ImagePreviewViewer::Status::ready);
    EXPECT_EQ(page.viewer()->image().size(), QSize(64, 48));

    // Reuses the media with a path inside the temporary folder where nothing was written.
    media.path = dir.filePath("missing.png");
    ImagePreviewPage broken(ImagePreviewData{media, {}, {}});
    ASSERT_TRUE(test::waitUntil([&] { return broken.viewer()->status() != ImagePreviewViewer::Status::loading; }));
    EXPECT_EQ(broken.viewer()->status(), ImagePreviewViewer::Status::broken);
    EXPECT_NE(broken.findChild<QWidget*>(QStringLiteral("media-metadata-card")), nullptr);
}

TEST(ImagePreviewPageTest, CardItemsStandSideBySideOnlyOnWidePages) {
    DiaryMedia media;
    media.path = QStringLiteral("/nonexistent.png");
    ImagePreviewPage page(ImagePreviewData{media, {}, {}});
    auto* card = page.findChild<MetadataCard*>(QStringLiteral("media-metadata-card"));
    ASSERT_NE(card, nullptr);
    // At 1000 pixels the card is wide but stays within 920; at 600 the second item moves below the
    // first.
    page.resize(1000, 700);
    page.show();
    ASSERT_TRUE(test::waitUntil([&] { return card->width() > 0; }));
    EXPECT_TRUE(card->isWide());
    EXPECT_LE(card->width(), 920);
    // Equal y positions mean the two items share a row.
    EXPECT_EQ(card->items()[0]->y(), card->items()[1]->y());
    page.resize(600, 700);
    ASSERT_TRUE(test::waitUntil([&] { return !card->isWide(); }));
    EXPECT_GT(card->items()[1]->y(), card->items()[0]->y());
}

}  // namespace
}  // namespace velmora
