#pragma once

#include "kit/diary_theme.h"

#include <QObject>

namespace velmora {

// The theme in effect for the whole program. The application root publishes a
// new value when the preset changes; painted widgets repaint on themeChanged().
class ThemeHub : public QObject {
    Q_OBJECT
public:
    static ThemeHub& instance();
    static const DiaryTheme& current() { return instance().m_theme; }

    // Replaces the theme (no-op when the preset is the same).
    void publish(DiaryTheme theme);

Q_SIGNALS:
    void themeChanged();

private:
    ThemeHub();
    DiaryTheme m_theme;
};

// Connects a widget's repaint to theme changes.
void repaintOnThemeChange(class QWidget* widget);

}  // namespace velmora
