#pragma once

#include "kit/diary_theme.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

namespace velmora {

// The three colours a preset's painter draws with, made from its scheme.
struct ThemePainterColors {
    QColor first, second, third;
    bool operator==(const ThemePainterColors& o) const {
        return first == o.first && second == o.second && third == o.third;
    }
};
ThemePainterColors painterColorsFor(const DiaryTheme& theme);

// Lowest layer: the preset's gradient over the whole area.
void paintThemeGradient(QPainter& painter, const QSizeF& size, const DiaryTheme& theme);
// Middle layer: the preset's painter (circles, beams, grids, stars...).
void paintThemeDecoration(QPainter& painter, const QSizeF& size, DiaryThemePreset preset,
                          const ThemePainterColors& colors);

// The painted background of the navigation shell: gradient, then painter, then
// the children on top. It also serves the glass panels above it a blurred copy of
// itself.
class ThemedShellBackground : public QWidget {
    Q_OBJECT
public:
    explicit ThemedShellBackground(QWidget* parent = nullptr);

    // The background alone (no children) at the widget's size.
    const QImage& backgroundImage();
    // That picture blurred with sigma 22 at 1/blurFactor() of its size; cached
    // per size and theme.
    const QImage& blurredBackground();
    int blurFactor() const { return m_blurFactor; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshCache();
    QSize m_cachedSize;
    DiaryThemePreset m_cachedPreset = DiaryThemePreset::daylight;
    ThemePainterColors m_cachedColors;
    QImage m_background;
    QImage m_blurred;
    int m_blurFactor = 1;
};

// A frosted panel: the background under it, blurred, then a translucent tint,
// an optional outline and a soft shadow.
class ShellGlassPanel : public QWidget {
    Q_OBJECT
public:
    explicit ShellGlassPanel(QWidget* parent = nullptr, qreal radius = 24, bool outlined = true);
    ~ShellGlassPanel() override;
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    bool outlined() const { return m_outlined; }

    // The glass colour gradient ends for a theme.
    static QColor baseColor(const DiaryTheme& theme);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemedShellBackground* background() const;
    qreal m_radius;
    bool m_outlined;
};

// Paints soft drop shadows of the visible glass panels below `root` (the
// background draws them before its children).
void paintGlassShadows(QPainter& painter, QWidget* root);

}  // namespace velmora
