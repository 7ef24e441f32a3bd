#pragma once

#include "core/settings/diary_theme_preset.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class QTimer;
class QVariantAnimation;

namespace velmora {

enum class AppSnackBarTone { success, warning, error };

// The toast's colours for one theme preset.
struct SnackBarPalette {
    QColor gradientStart, gradientEnd, iconBadgeBase, borderBase, text, shadow;
};
SnackBarPalette snackBarPaletteFor(DiaryThemePreset preset);

// The painted toast panel: gradient, border towards the tone, icon badge, and up
// to three lines of message.
class AppSnackBarPanel : public QWidget {
    Q_OBJECT
public:
    AppSnackBarPanel(const QString& message, AppSnackBarTone tone, QWidget* parent = nullptr);
    QString message() const { return m_message; }
    AppSnackBarTone tone() const { return m_tone; }
    // The message as laid out (at most three lines, the last elided).
    QStringList visibleLines(int width) const;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_message;
    AppSnackBarTone m_tone;
};

// Builds the toast's panel for the current theme.
AppSnackBarPanel* buildAppSnackBar(QWidget* context, const QString& message, AppSnackBarTone tone);

// The overlay holding one toast at the top centre of its host (see
// overlayHostFor). It ignores the pointer, fades and slides in, stays 3 s, fades
// out and removes itself.
class AppSnackBarOverlay : public QWidget {
    Q_OBJECT
public:
    AppSnackBarOverlay(QWidget* host, const QString& message, AppSnackBarTone tone);
    ~AppSnackBarOverlay() override;

    AppSnackBarPanel* panel() const { return m_panel; }
    // The toast on screen now, if any (one at a time, program-wide).
    static AppSnackBarOverlay* current();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
    void animateTo(qreal target);
    AppSnackBarPanel* m_panel;
    QTimer* m_displayTimer;
    QTimer* m_removalTimer;
    QVariantAnimation* m_animation;
    qreal m_progress = 0;
};

// Shows a toast over the overlay host of context; replaces a toast already shown.
void showAppSnackBar(QWidget* context, const QString& message, AppSnackBarTone tone);

}  // namespace velmora
