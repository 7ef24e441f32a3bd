#include "core/pictures/built_in_png_reader.h"

#include <QIODevice>
#include <QImageReader>

namespace velmora {

void preferBuiltInPngReader(QImageReader& reader) {
    QIODevice* device = reader.device();
    if (!device) return;
    // A reader made for a file name opens it only when it reads; opened here,
    // it reads the same file from its start.
    if (!device->isOpen() && !device->open(QIODevice::ReadOnly)) return;
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (device->peek(8) != QByteArray::fromRawData(kSignature, 8)) return;
    reader.setFormat("png");
    reader.setAutoDetectImageFormat(false);
}

}  // namespace velmora
