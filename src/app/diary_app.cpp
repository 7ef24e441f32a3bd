#include "app/diary_app.h"

#include "app/localization/app_strings.h"
#include "features/diary/services/settings_providers.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTranslator>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Placeholder page until the screens land: shows where the router would go.
QWidget* placeholderPage(const QString& location) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("placeholder-page"));
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(location, page);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return page;
}

// A plain frame around the page stack; the identity sync and the lock gate take
// this place as they land.
QWidget* wrap(QWidget* child, const QString& name) {
    auto* frame = new QWidget;
    frame->setObjectName(name);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child);
    return frame;
}

}  // namespace

QString DiaryApp::windowTitle() { return QStringLiteral("日记"); }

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

    QApplication::setApplicationDisplayName(QString());
    QFont font = QApplication::font();
    font.setFamilies(fontFamilies());
    QApplication::setFont(font);

    // The language setting loads asynchronously; until then the system's
    // locale applies, and every change of the setting comes back here.
    m_container->observe(appLocaleProvider, this, [this] { rebuild(); });
    rebuild();

    if (m_window) {
        m_window->setWindowTitle(windowTitle());
        QWidget* root = wrap(wrap(buildPageStack(), QStringLiteral("startup-lock-gate")),
                             QStringLiteral("window-identity-sync"));
        m_window->setCentralWidget(root);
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
    if (!translatorsChanged) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            QCoreApplication::postEvent(widget, new QEvent(QEvent::LanguageChange));
        }
    }
    Q_EMIT localeChanged(locale);
}

QWidget* DiaryApp::buildPageStack() {
    auto* stack = new QStackedWidget;
    stack->setObjectName(QStringLiteral("page-stack"));
    stack->addWidget(placeholderPage(initialLocation()));
    return stack;
}

DiaryApp* mountDiaryApp(QMainWindow* window) {
    // Qt Multimedia stays on its GStreamer backend on Linux.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) {
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    }
    return new DiaryApp(window);
}

}  // namespace velmora
