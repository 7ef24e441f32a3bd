#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <utility>
#include <vector>

namespace velmora {

// The build's icon files for one picture, made off the UI thread.
struct BuildIconFiles {
    bool decoded = false;
    // One PNG per requested size, in the order asked for.
    std::vector<std::pair<int, QByteArray>> pngs;
};

// The picture's centred square scaled to 1024 × 1024, then for each size
// scaled down, rounded by the icon mask and encoded as PNG (level 6).
BuildIconFiles renderBuildIconFiles(const QString& picturePath, const QList<int>& sizes);
BuildIconFiles renderBuildIconFiles(const QImage& picture, const QList<int>& sizes);

// Fraction of a pixel inside the icon's rounded rectangle (16 samples).
double roundedIconCoverage(int x, int y, int width, int height);
// A copy with the corners cut at 0.225 of the width, edges partly covered.
QImage applyRoundedIconMask(const QImage& picture);

}  // namespace velmora
