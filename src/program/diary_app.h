#pragma once

#include "core/container/app_container.h"

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

#include <QMainWindow>
#include <QPixmap>
class QStackedWidget;
class QTranslator;
class QWidget;

namespace velmora {

// The root of the application: owns the dependency container for the run,
// applies locale, theme and title to the application, and puts the wrapped page
// stack into the host's main window.
class DiaryApp : public QObject {
    Q_OBJECT
public:
    // The window title in both languages.
    static QString windowTitle();
    // The locales the interface speaks, in order.
    static QList<QLocale> supportedLocales();
    // The fonts every text draws with; colour emoji comes last so it wins for 😄.
    static QStringList fontFamilies();
    // The location shown first: "/" unless the development variable
    // VELMORA_START_LOCATION names another one.
    static QString initialLocation();

    explicit DiaryApp(QMainWindow* window, std::shared_ptr<AppContainer> container = {});
    ~DiaryApp() override;

    AppContainer& container() { return *m_container; }
    QMainWindow* window() const { return m_window; }
    // The locale in effect: the language setting's locale, or the system's,
    // through AppStrings::resolveLocale.
    QLocale effectiveLocale() const { return m_locale; }

    // Re-applies locale and theme; called when an observed entry changes.
    void rebuild();
    // Publishes the theme of the theme setting, cross-fading the window over
    // 200 ms. Daylight until the setting first loads (or when that fails); later
    // errors and reloads keep the theme shown.
    void applyTheme();

Q_SIGNALS:
    void localeChanged(const QLocale& locale);

private:
    void applyLocale(const QLocale& locale);
    void crossFade(const QPixmap& before);

    QPointer<QMainWindow> m_window;
    std::shared_ptr<AppContainer> m_container;
    QTranslator* m_qtTranslator = nullptr;
    QLocale m_locale;
    bool m_localeApplied = false;
    bool m_themeApplied = false;
};

// The library's entry: prepares the toolkit and the media engine, creates the
// container and mounts DiaryApp in the host's window. The window owns the result.
DiaryApp* mountDiaryApp(QMainWindow* window);

}  // namespace velmora
