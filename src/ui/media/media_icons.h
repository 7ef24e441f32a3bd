#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace velmora {

// The symbols of the media tiles and players, drawn with the painter so they
// take any colour and stay crisp at every size.
enum class MediaIcon {
    brokenImage,
    videocamOff,
    mic,
    playArrow,
    playCircleFilled,
    pause,
    close,
    volume,
    volumeOff,
    fullscreen,
    fullscreenExit,
};

// Draws the icon centred in box (the icon is square, as large as the box's
// shorter side).
void paintMediaIcon(QPainter& painter, MediaIcon icon, const QRectF& box, const QColor& color);

}  // namespace velmora
