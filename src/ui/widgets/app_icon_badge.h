#pragma once

#include "core/identity/app_icon.h"

#include <QPixmap>
#include <QWidget>

#include <optional>

namespace velmora {

// The icon as a rounded badge inside the app: the custom picture when one is
// chosen, else the preset's drawn badge.
class AppIconBadge : public QWidget {
    Q_OBJECT
public:
    explicit AppIconBadge(int size = 30, QWidget* parent = nullptr);

    void setSelection(const std::optional<AppIconSelection>& selection);
    void setPreset(const std::optional<AppIconPreset>& preset);
    int badgeSize() const { return m_size; }
    void setBadgeSize(int size);

    // The preset the badge draws when it shows no custom picture.
    AppIconPreset effectivePreset() const;
    // Whether the custom picture is on screen.
    bool showsCustomPicture() const { return !m_picture.isNull(); }

    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void reloadPicture();
    int m_size;
    std::optional<AppIconSelection> m_selection;
    std::optional<AppIconPreset> m_preset;
    QString m_pictureKey;
    QPixmap m_picture;
};

// Paints a preset's badge into a square of side s at the origin.
void paintPresetBadge(class QPainter& painter, AppIconPreset preset, qreal s);

}  // namespace velmora
