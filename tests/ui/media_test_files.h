#pragma once

#include <QColor>
#include <QSize>
#include <QString>

#include <optional>

namespace velmora::test {

// A PNG of one colour (with a differently coloured centre square when given).
QString writeTestImage(const QString& path, QSize size, QColor color, std::optional<QColor> centre = std::nullopt);

// A one-second 160x120 H.264 clip of one colour made with gst-launch-1.0, or
// nothing when GStreamer cannot make one on this machine.
std::optional<QString> makeTestVideo(const QString& path, const QString& pattern = QStringLiteral("red"));

// A one-second WAV tone made with gst-launch-1.0, or nothing without GStreamer.
std::optional<QString> makeTestAudio(const QString& path);

}  // namespace velmora::test
