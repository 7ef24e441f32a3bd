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

// A key is present from the moment its picture is asked for; its image stays
// null until the pool has drawn it.
struct Pictures {
    QMutex mutex;
    QWaitCondition drawn;
    QHash<QString, QImage> byKey;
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
            kept.byKey.insert(key, QImage());
            missing << text;
        }
    }
    if (missing.isEmpty()) return;
    // One job for all: the font's tables are loaded once, then each picture
    // is cheap.
    (void)QtConcurrent::run([missing, look] {
        for (const QString& text : missing) {
            QImage image = draw(text, look);
            Pictures& kept = pictures();
            const QMutexLocker lock(&kept.mutex);
            kept.byKey.insert(keyOf(text, look), std::move(image));
            kept.drawn.wakeAll();
        }
    });
}

QImage EmojiPictures::picture(const QString& text, const Look& look) {
    const QString key = keyOf(text, look);
    Pictures& kept = pictures();
    {
        QMutexLocker lock(&kept.mutex);
        // Waiting costs less than drawing: the pool has loaded the font already.
        QDeadlineTimer deadline(1000);
        for (auto it = kept.byKey.constFind(key); it != kept.byKey.constEnd();
             it = kept.byKey.constFind(key)) {
            if (!it->isNull()) return *it;
            if (!kept.drawn.wait(&kept.mutex, deadline)) break;
        }
    }
    QImage image = draw(text, look);
    const QMutexLocker lock(&kept.mutex);
    kept.byKey.insert(key, image);
    return image;
}

}  // namespace velmora
