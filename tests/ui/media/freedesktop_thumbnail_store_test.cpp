#include "ui/media/freedesktop_thumbnail_store.h"
#include "ui/media/media_thumbnail_cache.h"

#include "media_test_files.h"
#include "test_support.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using Store = FreedesktopThumbnailStore;

// Points the cache at a folder of the test's own for the test's length.
class FreedesktopThumbnailStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    }
    void TearDown() override { qputenv("XDG_CACHE_HOME", m_previous); }

    void setModified(const QString& path, const QDateTime& when) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    }

    QTemporaryDir files;
    QTemporaryDir cache;

private:
    QByteArray m_previous;
};

TEST_F(FreedesktopThumbnailStoreTest, NamesTheThumbnailByTheMd5OfTheFileUri) {
    const QString path = files.filePath(QStringLiteral("a photo #1.jpg"));
    const QByteArray uri =
        "file://" + QFile::encodeName(files.path()).replace(' ', "%20") + "/a%20photo%20%231.jpg";
    EXPECT_EQ(Store::uriOf(path), uri);
    const QString md5 =
        QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex());
    struct Case {
        Store::Flavor flavor;
        const char* folder;
        int edge;
    };
    for (const Case& c :
         {Case{Store::Flavor::normal, "normal", 128}, Case{Store::Flavor::large, "large", 256},
          Case{Store::Flavor::xLarge, "x-large", 512},
          Case{Store::Flavor::xxLarge, "xx-large", 1024}}) {
        EXPECT_EQ(Store::thumbnailPath(path, c.flavor),
                  cache.path() + QStringLiteral("/thumbnails/") + QLatin1String(c.folder) +
                      QLatin1Char('/') + md5 + QStringLiteral(".png"));
        EXPECT_EQ(Store::edgeOf(c.flavor), c.edge);
    }
    // A tile is covered by the smallest size whose 16:9 picture is tall enough.
    EXPECT_EQ(Store::flavorFor(64), Store::Flavor::normal);
    EXPECT_EQ(Store::flavorFor(128), Store::Flavor::large);
    EXPECT_EQ(Store::flavorFor(256), Store::Flavor::xLarge);
    EXPECT_FALSE(Store::flavorFor(1536).has_value());
}

TEST_F(FreedesktopThumbnailStoreTest, StoresTheUriAndModificationTimeInThePng) {
    const QString path =
        test::writeTestImage(files.filePath(QStringLiteral("p.png")), {800, 400}, Qt::red);
    QImage picture(800, 400, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(Store::save(path, Store::Flavor::normal, picture));
    const QString thumbnail = Store::thumbnailPath(path, Store::Flavor::normal);
    const QImage stored(thumbnail);
    EXPECT_EQ(stored.text(QStringLiteral("Thumb::URI")).toUtf8(), Store::uriOf(path));
    EXPECT_EQ(stored.text(QStringLiteral("Thumb::MTime")),
              QString::number(QFileInfo(path).lastModified().toSecsSinceEpoch()));
    EXPECT_EQ(stored.size(), QSize(128, 64));
    EXPECT_EQ(QFileInfo(thumbnail).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    // Written beside its place and renamed: nothing else is left in the folder.
    EXPECT_EQ(QDir(QFileInfo(thumbnail).path()).entryList(QDir::Files),
              QStringList{QFileInfo(thumbnail).fileName()});
    EXPECT_EQ(Store::load(path, Store::Flavor::normal).size(), QSize(128, 64));
}

TEST_F(FreedesktopThumbnailStoreTest, AThumbnailOfAnotherFileOrTimeIsNotUsed) {
    const QString path =
        test::writeTestImage(files.filePath(QStringLiteral("p.png")), {300, 300}, Qt::red);
    const QString other =
        test::writeTestImage(files.filePath(QStringLiteral("q.png")), {300, 300}, Qt::blue);
    QImage picture(100, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(Store::save(path, Store::Flavor::normal, picture));
    ASSERT_FALSE(Store::load(path, Store::Flavor::normal).isNull());

    setModified(path, QFileInfo(path).lastModified().addSecs(-60));
    EXPECT_TRUE(Store::load(path, Store::Flavor::normal).isNull());

    // Under the other file's name, the thumbnail still says whose it is.
    ASSERT_TRUE(Store::save(path, Store::Flavor::normal, picture));
    QDir().mkpath(QFileInfo(Store::thumbnailPath(other, Store::Flavor::normal)).path());
    ASSERT_TRUE(QFile::copy(Store::thumbnailPath(path, Store::Flavor::normal),
                            Store::thumbnailPath(other, Store::Flavor::normal)));
    EXPECT_TRUE(Store::load(other, Store::Flavor::normal).isNull());
    EXPECT_TRUE(
        Store::load(files.filePath(QStringLiteral("missing.png")), Store::Flavor::normal).isNull());
}

// What the cache holds is shown without decoding the photo again; a photo
// changed since is decoded anew and its thumbnail replaced.
TEST_F(FreedesktopThumbnailStoreTest, APhotoSeenBeforeComesFromTheCacheAndAChangedOneIsRemade) {
    const QString path =
        test::writeTestImage(files.filePath(QStringLiteral("p.png")), {600, 400}, Qt::blue);
    const QImage first = MediaThumbnailCache::photoThumbnail(path, 64);
    ASSERT_EQ(first.size(), QSize(64, 64));
    EXPECT_EQ(QColor(first.pixel(32, 32)), QColor(Qt::blue));
    const QString thumbnail = Store::thumbnailPath(path, Store::Flavor::normal);
    ASSERT_TRUE(QFileInfo::exists(thumbnail));

    // Another picture in the cache's place, as if another program had made it:
    // it is what is shown, so the photo itself was not decoded.
    QImage painted(128, 85, QImage::Format_RGB32);
    painted.fill(Qt::green);
    ASSERT_TRUE(Store::save(path, Store::Flavor::normal, painted));
    EXPECT_EQ(QColor(MediaThumbnailCache::photoThumbnail(path, 64).pixel(32, 32)),
              QColor(Qt::green));

    // The photo changes: its thumbnail is made again from the new file.
    test::writeTestImage(path, {600, 400}, Qt::yellow);
    setModified(path, QFileInfo(path).lastModified().addSecs(5));
    EXPECT_EQ(QColor(MediaThumbnailCache::photoThumbnail(path, 64).pixel(32, 32)),
              QColor(Qt::yellow));
    EXPECT_EQ(QImage(thumbnail).text(QStringLiteral("Thumb::MTime")),
              QString::number(QFileInfo(path).lastModified().toSecsSinceEpoch()));
    EXPECT_EQ(QColor(QImage(thumbnail).pixel(10, 10)), QColor(Qt::yellow));
}

// Thumbnails are not forced to the disk, so a crash may leave one cut short
// or empty: it is not shown, and a whole one takes its place.
TEST_F(FreedesktopThumbnailStoreTest, AThumbnailCutShortIsMadeAgain) {
    const QString path =
        test::writeTestImage(files.filePath(QStringLiteral("p.png")), {600, 400}, Qt::blue);
    ASSERT_FALSE(MediaThumbnailCache::photoThumbnail(path, 64).isNull());
    const QString thumbnail = Store::thumbnailPath(path, Store::Flavor::normal);
    for (const qint64 keep : {qint64(0), QFileInfo(thumbnail).size() / 2}) {
        ASSERT_TRUE(QFile::resize(thumbnail, keep));
        EXPECT_TRUE(Store::load(path, Store::Flavor::normal).isNull()) << keep;
        const QImage shown = MediaThumbnailCache::photoThumbnail(path, 64);
        ASSERT_EQ(shown.size(), QSize(64, 64)) << keep;
        EXPECT_EQ(QColor(shown.pixel(32, 32)), QColor(Qt::blue)) << keep;
        EXPECT_EQ(Store::load(path, Store::Flavor::normal).size(), QSize(128, 85)) << keep;
    }
}

TEST_F(FreedesktopThumbnailStoreTest, WithoutAUsableCacheFolderThePhotoIsDecoded) {
    const QString path =
        test::writeTestImage(files.filePath(QStringLiteral("p.png")), {600, 400}, Qt::blue);
    // The cache folder cannot be made: a plain file stands where it would be.
    const QString blocked = files.filePath(QStringLiteral("not-a-folder"));
    QFile block(blocked);
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    qputenv("XDG_CACHE_HOME", QFile::encodeName(blocked));
    QImage picture(100, 100, QImage::Format_RGB32);
    EXPECT_FALSE(Store::save(path, Store::Flavor::normal, picture));
    const QImage shown = MediaThumbnailCache::photoThumbnail(path, 64);
    ASSERT_EQ(shown.size(), QSize(64, 64));
    EXPECT_EQ(QColor(shown.pixel(32, 32)), QColor(Qt::blue));

    // Through the shared cache as a tile asks: a picture, no error.
    MediaThumbnailCache tiles;
    QObject context;
    std::optional<MediaThumbnail> answer;
    tiles.request(MediaThumbnailCache::Kind::photo, path, 64, &context,
                  [&](const MediaThumbnail& t) { answer = t; });
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(answer->isValid());
}

}  // namespace
}  // namespace velmora
