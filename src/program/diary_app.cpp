#include "program/diary_app.h"

#include "core/controllers/diary_controller.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/domain/diary_mood.h"
#include "core/localization/app_strings.h"
#include "core/settings/settings_providers.h"
#include "kit/stock_widget_style_sheet.h"
#include "kit/theme_hub.h"
#include "program/app_shell_providers.h"
#include "program/window_identity_sync.h"
#include "ui/widgets/app_startup_lock_gate.h"
#include "ui/widgets/entry_list_preview.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTranslator>
#include <QVBoxLayout>

namespace velmora {

QString DiaryApp::windowTitle() {
    return QStringLiteral("日记");
}

QList<QLocale> DiaryApp::supportedLocales() {
    return {QLocale(QLocale::English), QLocale(QLocale::Chinese)};
}

QStringList DiaryApp::fontFamilies() {
    return {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
            QStringLiteral("Noto Color Emoji")};
}

QString DiaryApp::initialLocation() {
    const QString fromEnv = qEnvironmentVariable("VELMORA_START_LOCATION").trimmed();
    return fromEnv.startsWith(QLatin1Char('/')) ? fromEnv : QStringLiteral("/");
}

DiaryApp::DiaryApp(QMainWindow* window, std::shared_ptr<AppContainer> container)
    : QObject(window), m_window(window), m_container(std::move(container)) {
    if (!m_container) m_container = std::make_shared<AppContainer>();
    // The diary's rows are read on the database's thread while the window is
    // built, so the first frame can already show them.
    if (m_window) m_container->read(diaryControllerProvider);

    QApplication::setApplicationDisplayName(QString());
    QFont font = QApplication::font();
    font.setFamilies(fontFamilies());
    QApplication::setFont(font);

    // The language setting loads asynchronously; until then the system's
    // locale applies, and every change of the setting comes back here.
    m_container->observe(appLocaleProvider, this, [this] { rebuild(); });
    rebuild();
    m_container->observe(appThemeControllerProvider, this, [this] { applyTheme(); });
    applyTheme();
    if (m_window) {
        // Drawn on the pool while the window is built: the first cards show them.
        QStringList emojis;
        for (const DiaryMood& mood : DiaryMood::defaults()) emojis << mood.emoji;
        prepareMoodEmojis(emojis);
    }

    if (m_window) {
        m_window->setWindowTitle(windowTitle());
        auto router = m_container->read(appRouterProvider);
        QWidget* root = new WindowIdentitySync(
            *m_container, new AppStartupLockGate(*m_container, router->view()));
        m_window->setCentralWidget(root);
        // The first page is built in its place: built first, each frame put
        // around it would have Qt walk all its widgets again for the style sheet.
        router->go(initialLocation());
    }
}

DiaryApp::~DiaryApp() {
    // Disposing the container closes the database and the location client.
    m_container->dispose();
    if (m_qtTranslator) QApplication::removeTranslator(m_qtTranslator);
}

void DiaryApp::rebuild() {
    const auto requested = m_container->read(appLocaleProvider)->value();
    applyLocale(AppStrings::resolveLocale(requested ? *requested : QLocale::system()));
}

void DiaryApp::applyLocale(const QLocale& locale) {
    if (m_localeApplied && locale == m_locale) return;
    const bool first = !m_localeApplied;
    m_locale = locale;
    m_localeApplied = true;
    QLocale::setDefault(locale);

    // Installing or removing a translator makes Qt tell every window that the
    // language changed; otherwise it is said here, so open screens rebuild
    // their texts either way.
    bool translatorsChanged = false;
    if (m_qtTranslator) {
        translatorsChanged = true;
        QApplication::removeTranslator(m_qtTranslator);
        delete m_qtTranslator;
        m_qtTranslator = nullptr;
    }
    // Qt's own controls (dialog buttons, context menus) in Chinese as well.
    if (locale.language() == QLocale::Chinese) {
        auto* translator = new QTranslator(this);
        if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                             QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QApplication::installTranslator(translator);
            m_qtTranslator = translator;
            translatorsChanged = true;
        } else {
            delete translator;
        }
    }
    // The first language is applied before this window's screens are built:
    // they are made in it and need not be told (and rebuilt at every start).
    const auto mayTell = [&](QWidget* window) { return !first || window != m_window; };
    if (!translatorsChanged) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (mayTell(widget))
                QCoreApplication::postEvent(widget, new QEvent(QEvent::LanguageChange));
        }
    } else if (m_window && !mayTell(m_window)) {
        // Qt posts the change to every window when a translator comes.
        QCoreApplication::removePostedEvents(m_window, QEvent::LanguageChange);
    }
    Q_EMIT localeChanged(locale);
}

void DiaryApp::applyTheme() {
    const auto controller = m_container->read(appThemeControllerProvider);
    const bool first = !m_themeApplied;
    // A failed write passes through an error before the previous theme returns,
    // and a reload through loading: the theme shown stays until a value arrives.
    if (!first && !controller->state().hasValue()) return;
    const DiaryThemePreset preset = resolveThemePreset(controller->state());
    ThemeHub& hub = ThemeHub::instance();
    if (!first && ThemeHub::current().preset == preset) return;
    m_themeApplied = true;
    QPixmap before;
    QWidget* central = m_window ? m_window->centralWidget() : nullptr;
    if (!first && central && central->isVisible()) before = central->grab();
    DiaryTheme theme = buildDiaryTheme(preset);
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, theme.pageBackground);
    palette.setColor(QPalette::WindowText, theme.scheme.onSurface);
    palette.setColor(QPalette::Base, theme.textField.fill);
    palette.setColor(QPalette::Text, theme.scheme.onSurface);
    palette.setColor(QPalette::PlaceholderText, theme.textField.hint);
    palette.setColor(QPalette::Highlight, theme.selection);
    palette.setColor(QPalette::HighlightedText, theme.scheme.onSurface);
    palette.setColor(QPalette::Button, theme.field);
    palette.setColor(QPalette::ButtonText, theme.scheme.onSurface);
    palette.setColor(QPalette::ToolTipBase, theme.tooltip.background);
    palette.setColor(QPalette::ToolTipText, theme.tooltip.foreground);
    QApplication::setPalette(palette);
    applyStockWidgetStyleSheet(theme.styleSheet());
    hub.publish(std::move(theme));
    if (!before.isNull()) crossFade(before);
}

void DiaryApp::crossFade(const QPixmap& before) {
    QWidget* central = m_window ? m_window->centralWidget() : nullptr;
    if (!central) return;
    // The old picture lies over the new window and fades out linearly.
    auto* veil = new QLabel(central);
    veil->setObjectName(QStringLiteral("theme-cross-fade"));
    veil->setAttribute(Qt::WA_TransparentForMouseEvents);
    veil->setPixmap(before);
    veil->setGeometry(central->rect());
    auto* effect = new QGraphicsOpacityEffect(veil);
    effect->setOpacity(1.0);
    veil->setGraphicsEffect(effect);
    veil->show();
    veil->raise();
    auto* fade = new QPropertyAnimation(effect, "opacity", veil);
    fade->setDuration(200);
    fade->setEasingCurve(QEasingCurve::Linear);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    QObject::connect(fade, &QPropertyAnimation::finished, veil, &QObject::deleteLater);
    fade->start();
}

DiaryApp* mountDiaryApp(QMainWindow* window) {
    // Qt Multimedia stays on its GStreamer backend on Linux.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) {
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    }
    return new DiaryApp(window);
}

}  // namespace velmora
