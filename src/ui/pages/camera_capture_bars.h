#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace velmora {

class ActionButton;
class DetailPageHeader;

// The detail pages' header (back button and centred title, here in bold
// white) with the switch-camera button over its right end when offered.
class CameraTopBar : public QWidget {
    Q_OBJECT
public:
    explicit CameraTopBar(QWidget* parent = nullptr);
    DetailPageHeader* header() const { return m_header; }
    ActionButton* switchButton() const { return m_switch; }
    void setTitle(const QString& title);
    QString title() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void styleTitle();
    DetailPageHeader* m_header;
    ActionButton* m_switch;
};

// The row of actions under the body. Every button the page may show is made
// once; the page shows the ones its state needs.
class CameraBottomBar : public QWidget {
    Q_OBJECT
public:
    explicit CameraBottomBar(QWidget* parent = nullptr);
    ActionButton* cancelCrop() const { return m_cancelCrop; }
    ActionButton* applyCrop() const { return m_applyCrop; }
    ActionButton* retakePhoto() const { return m_retakePhoto; }
    ActionButton* cropPhoto() const { return m_cropPhoto; }
    ActionButton* usePhoto() const { return m_usePhoto; }
    ActionButton* retakeVideo() const { return m_retakeVideo; }
    ActionButton* useVideo() const { return m_useVideo; }
    ActionButton* shutter() const { return m_shutter; }
    // Hides every button.
    void clear();

private:
    ActionButton* add(const char* name, int variant, bool expand);
    QHBoxLayout* m_row;
    ActionButton* m_cancelCrop;
    ActionButton* m_applyCrop;
    ActionButton* m_retakePhoto;
    ActionButton* m_cropPhoto;
    ActionButton* m_usePhoto;
    ActionButton* m_retakeVideo;
    ActionButton* m_useVideo;
    ActionButton* m_shutter;
};

}  // namespace velmora
