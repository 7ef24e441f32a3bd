#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace velmora {

// The small line and filled symbols the kit draws itself, so they take theme
// colours exactly and look the same on every system.
enum class AppGlyph {
    none,
    house,
    houseFilled,
    pen,
    bin,
    binFilled,
    gear,
    gearFilled,
    eye,
    eyeOff,
    infoOutline,
    checkCircle,
    warningTriangle,
    errorCircle,
    back,
    close,
    plus,
    save,
    place,
    clock,
    book,
    calendar,
    calendarDay,
    grid,
    chevronRight,
    check,
    // An arrow turning back: restore, undo.
    restore,
    // Media tiles and players.
    brokenImage,
    videocamOff,
    mic,
    playArrow,
    playCircleFilled,
    pause,
    volume,
    volumeOff,
    fullscreen,
    fullscreenExit,
    // The symbols of the app icon badges.
    bookFilled,
    noteWithPen,
    bolt,
    compass,
    // The editor's attachment buttons.
    photo,
    camera,
    videocam,
    stop,
    // The editor's header chips and actions.
    heart,
    tag,
    download,
    photos,
    // Settings sections, pills and rows.
    palette,
    globe,
    list,
    lock,
    badge,
    smiley,
    importExport,
    chevronDown,
    chevronUp,
    restart,
    openInNew,
    pencil,
    sun,
    heartOutline,
    sparkles,
    toy,
    basketball,
    moon,
    memoryChip,
    rocket,
    imageSearch,
    // Moving data out and in.
    upload,
    // A clock with an arrow turning back: looking back over the past.
    lookBack,
};

// Draws the glyph centred in box, as large as the box's shorter side, in the
// colour.
void paintGlyph(QPainter& painter, AppGlyph glyph, const QRectF& box, const QColor& color);
// The glyph as an icon for stock widgets.
QIcon glyphIcon(AppGlyph glyph, const QColor& color, int size = 24);

}  // namespace velmora
