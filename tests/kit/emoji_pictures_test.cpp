#include "kit/emoji_pictures.h"

#include <QApplication>
#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace velmora {
namespace {

EmojiPictures::Look lookWith(const QColor& pen, QSize size = {40, 40}) {
    QFont font = QApplication::font();
    font.setPixelSize(28);
    return {font, pen, size, 1.0};
}

// What the pool made ahead is what the widget thread would have drawn, and
// one picture serves every later ask.
TEST(EmojiPictures, MadeAheadOnThePoolAsTheyWouldBeDrawnHere) {
    const EmojiPictures::Look look = lookWith(Qt::darkBlue);
    EmojiPictures::prepare({QStringLiteral("🙂"), QStringLiteral("☕"), QString()}, look);
    // Asked at once: waits for the job under way rather than drawing again.
    const QImage smile = EmojiPictures::picture(QStringLiteral("🙂"), look);
    QThreadPool::globalInstance()->waitForDone();
    const QImage coffee = EmojiPictures::picture(QStringLiteral("☕"), look);
    EXPECT_EQ(smile, EmojiPictures::draw(QStringLiteral("🙂"), look));
    EXPECT_EQ(coffee, EmojiPictures::draw(QStringLiteral("☕"), look));
    EXPECT_EQ(smile.size(), QSize(40, 40));
    EXPECT_EQ(EmojiPictures::picture(QStringLiteral("🙂"), look).cacheKey(), smile.cacheKey());
}

// A glyph that is not in colour takes the pen; another pen, size or pixel
// ratio is another picture, and text never asked for ahead is drawn on demand.
TEST(EmojiPictures, EachLookHasItsOwnPicture) {
    const QString heart = QStringLiteral("A");
    const QImage red = EmojiPictures::picture(heart, lookWith(Qt::red));
    const QImage green = EmojiPictures::picture(heart, lookWith(Qt::green));
    EXPECT_NE(red, green);
    EXPECT_EQ(red, EmojiPictures::draw(heart, lookWith(Qt::red)));
    EXPECT_EQ(EmojiPictures::picture(heart, lookWith(Qt::red, {60, 50})).size(), QSize(60, 50));
    EmojiPictures::Look sharp = lookWith(Qt::red);
    sharp.pixelRatio = 2;
    const QImage doubled = EmojiPictures::picture(heart, sharp);
    EXPECT_EQ(doubled.size(), QSize(80, 80));
    EXPECT_EQ(doubled.devicePixelRatio(), 2.0);
    EXPECT_EQ(EmojiPictures::picture(heart, lookWith(Qt::red)).cacheKey(), red.cacheKey());
}

// With every thread of the pool held, the job made ahead cannot begin: the
// widget's thread draws the picture at once, and the job, once it runs, does
// not draw it again.
TEST(EmojiPictures, OneThePoolHasNotBegunIsDrawnHereAndNotAgain) {
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    QSemaphore held, release;
    for (int i = 0; i < threads; ++i) {
        pool->start([&] {
            held.release();
            release.acquire();
        });
    }
    ASSERT_TRUE(held.tryAcquire(threads, 10000));
    const EmojiPictures::Look look = lookWith(Qt::darkGreen);
    EmojiPictures::prepare({QStringLiteral("😺")}, look);
    const QImage here = EmojiPictures::picture(QStringLiteral("😺"), look);
    release.release(threads);
    pool->waitForDone();
    EXPECT_EQ(here, EmojiPictures::draw(QStringLiteral("😺"), look));
    EXPECT_EQ(EmojiPictures::picture(QStringLiteral("😺"), look).cacheKey(), here.cacheKey());
}

}  // namespace
}  // namespace velmora
