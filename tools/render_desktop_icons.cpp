// Draws the desktop icons that `cmake --install` puts into the hicolor theme:
// the default icon preset, rounded by the same mask as the window's icon.
//
//   velmora_icons OUTPUT_FOLDER SIZE...
// writes OUTPUT_FOLDER/hicolor/<n>x<n>/apps/velmora.png for every size.
#include "core/identity/app_icon.h"
#include "core/identity/build_icon_files.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fputs("usage: velmora_icons OUTPUT_FOLDER SIZE...\n", stderr);
        return 2;
    }
    const QDir output(QString::fromLocal8Bit(argv[1]));
    QList<int> sizes;
    for (int i = 2; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size <= 0 || size > 1024) {
            std::fprintf(stderr, "velmora_icons: not a size: %s\n", argv[i]);
            return 2;
        }
        sizes << size;
    }
    const velmora::BuildIconFiles files = velmora::renderBuildIconFiles(
        velmora::renderAppIconPreset(velmora::AppIconSelection::fallback().preset), sizes);
    for (const auto& [size, bytes] : files.pngs) {
        const QString folder = output.filePath(QStringLiteral("hicolor/%1x%1/apps").arg(size));
        QFile file(QDir(folder).filePath(QStringLiteral("velmora.png")));
        if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "velmora_icons: cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
