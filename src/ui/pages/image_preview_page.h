#pragma once

#include "ui/models/image_preview_data.h"
#include "ui/pages/media_preview_parts.h"

#include <QImage>

#include <qcoro/qcorotask.h>

#include <optional>

namespace velmora {

class ImagePreviewViewer;

// The full-page view of one photo with its upload time and place.
class ImagePreviewPage : public PreviewPageFrame {
    Q_OBJECT
public:
    explicit ImagePreviewPage(std::optional<ImagePreviewData> data, QWidget* parent = nullptr);

    const std::optional<ImagePreviewData>& data() const { return m_data; }
    // The texts of the metadata card ("Not provided" when unknown).
    QString timeValue() const;
    QString locationValue() const;
    ImagePreviewViewer* viewer() const { return m_viewer; }

protected:
    void retranslate() override;

private:
    std::optional<ImagePreviewData> m_data;
    ImagePreviewViewer* m_viewer = nullptr;
    MetadataItem* m_timeItem = nullptr;
    MetadataItem* m_locationItem = nullptr;
};

// Shows a photo fitted into its box, centred; the wheel zooms, dragging pans,
// a double click goes back to the whole picture. The file is decoded off the
// UI thread; one that cannot be decoded shows a broken-image symbol.
class ImagePreviewViewer : public QWidget {
    Q_OBJECT
public:
    enum class Status { loading, ready, broken };
    static constexpr qreal maxZoom = 5.0;

    explicit ImagePreviewViewer(QString path, QWidget* parent = nullptr);
    Status status() const { return m_status; }
    qreal zoom() const { return m_zoom; }
    const QImage& image() const { return m_image; }

Q_SIGNALS:
    void statusChanged(velmora::ImagePreviewViewer::Status status);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QCoro::Task<void> load();
    QRectF fittedRect() const;
    void clampPan();

    QString m_path;
    Status m_status = Status::loading;
    QImage m_image;
    qreal m_zoom = 1.0;
    QPointF m_pan;
    std::optional<QPointF> m_dragFrom;
};

}  // namespace velmora
