#include "kit/emoji_pictures.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QWaitCondition>
#include <QtConcurrent/QtConcurrentRun>

namespace velmora {
namespace {

QString keyOf(const QString& text, const EmojiPictures::Look& look) {
    return text + QLatin1Char('\x1f') + look.font.key() + QLatin1Char('\x1f') +
           look.pen.name(QColor::HexArgb) + QLatin1Char('\x1f') +
           QString::number(look.size.width()) + QLatin1Char('x') +
           QString::number(look.size.height()) + QLatin1Char('@') +
           QString::number(look.pixelRatio);
}

// A key is present from the moment its picture is asked for. Whoever draws
// it first marks it, so the other one waits for it rather than drawing again.
struct Picture {
    QImage image;
    bool drawing = false;
};

struct Pictures {
    QMutex mutex;
    QWaitCondition drawn;
    QHash<QString, Picture> byKey;

    // Under the mutex: the picture, drawn here unless another thread is at it.
    QImage take(QMutexLocker<QMutex>& lock, const QString& key, const QString& text,
                const EmojiPictures::Look& look) {
        // Bounded, should a thread drawing it be held up: then this one draws.
        const QDeadlineTimer deadline(500);
        for (;;) {
            Picture& entry = byKey[key];
            if (!entry.image.isNull()) return entry.image;
            if (!entry.drawing || !drawn.wait(&mutex, deadline)) break;
        }
        byKey[key].drawing = true;
        lock.unlock();
        QImage image = EmojiPictures::draw(text, look);
        lock.relock();
        Picture& entry = byKey[key];
        entry.image = image;
        entry.drawing = false;
        drawn.wakeAll();
        return image;
    }
};

Pictures& pictures() {
    static Pictures* kept = new Pictures;  // used by pool jobs up to the very end
    return *kept;
}

}  // namespace

QImage EmojiPictures::draw(const QString& text, const Look& look) {
    QImage image(look.size * look.pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(look.pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(look.font);
    painter.setPen(look.pen);
    painter.drawText(QRect(QPoint(0, 0), look.size), Qt::AlignCenter, text);
    painter.end();
    return image;
}

void EmojiPictures::prepare(const QStringList& texts, const Look& look) {
    QStringList missing;
    {
        Pictures& kept = pictures();
        const QMutexLocker lock(&kept.mutex);
        for (const QString& text : texts) {
            const QString key = keyOf(text, look);
            if (text.isEmpty() || kept.byKey.contains(key)) continue;
            kept.byKey.insert(key, Picture());
            missing << text;
        }
    }
    if (missing.isEmpty()) return;
    // One job for all: the font's tables are loaded once, then each picture
    // is cheap. A picture a widget has drawn meanwhile is not drawn again.
    (void)QtConcurrent::run([missing, look] {
        Pictures& kept = pictures();
        QMutexLocker lock(&kept.mutex);
        for (const QString& text : missing) kept.take(lock, keyOf(text, look), text, look);
    });
}

QImage EmojiPictures::picture(const QString& text, const Look& look) {
    Pictures& kept = pictures();
    QMutexLocker lock(&kept.mutex);
    // Waiting for one the pool is drawing costs less than drawing it here, with
    // a font this thread has not loaded yet; one the pool has not begun is
    // drawn here.
    return kept.take(lock, keyOf(text, look), text, look);
}

}  // namespace velmora
