/*
 * Holds the program's one theme and signals its listeners after publish() has replaced it.
 */
#include "kit/theme_hub.h"

#include <QWidget>

namespace velmora {

ThemeHub& ThemeHub::instance() {
    // Never deleted, so widgets destroyed late can still reach it.
    static ThemeHub* hub = new ThemeHub;
    return *hub;
}

ThemeHub::ThemeHub() : m_theme(buildDiaryTheme(DiaryThemePreset::daylight)) {}

void ThemeHub::publish(DiaryTheme theme) {
    if (theme.preset == m_theme.preset) return;
    m_theme = std::move(theme);
    Q_EMIT themeChanged();
}

void repaintOnThemeChange(QWidget* widget) {
    QObject::connect(&ThemeHub::instance(), &ThemeHub::themeChanged, widget,
                     [widget] { widget->update(); });
}

}  // namespace velmora
