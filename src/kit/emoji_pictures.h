#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace velmora {

// Colour emoji drawn ahead of need, off the UI thread. The first colour emoji
// a thread draws has the emoji font's tables loaded and checked, which takes
// milliseconds: at start, while the first frame waits for it. The pictures are
// made on the thread pool and only copied by the widgets that show them, and
// one picture serves every widget that shows the same emoji.
class EmojiPictures {
public:
    // What a picture shows and how: the text centred in a box of size, with
    // font and (for glyphs that are not in colour) pen, at a pixel ratio.
    struct Look {
        QFont font;
        QColor pen;
        QSize size;
        qreal pixelRatio = 1;
        friend bool operator==(const Look&, const Look&) = default;
    };

    // Starts drawing each text that has no picture yet. Returns at once.
    static void prepare(const QStringList& texts, const Look& look);

    // The picture of text drawn as look says: the one made ahead, waited for
    // while the pool makes it, or else drawn now and kept for the next widget.
    static QImage picture(const QString& text, const Look& look);

    // Draws text as a picture of look shows it.
    static QImage draw(const QString& text, const Look& look);
};

}  // namespace velmora
