#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace velmora {

class AppContainer;

// Keeps the host window's title, icon and frame brightness in line with the
// display name, the icon and the theme. It shows its child unchanged; after a
// change it sends what differs from what the host last accepted.
class WindowIdentitySync : public QWidget {
    Q_OBJECT
public:
    WindowIdentitySync(AppContainer& container, QWidget* child, QWidget* parent = nullptr);

    // What the host last accepted (empty until then).
    QString lastSentTitle() const { return m_lastTitle.value_or(QString()); }
    std::optional<QString> lastSentIconKey() const { return m_lastIconKey; }

    // Sends now whatever differs (normally scheduled after the next frame),
    // then brings the build's icon files up to date when there are any.
    QCoro::Task<void> sync();
    std::optional<QString> lastBuildIconKey() const { return m_lastBuildIconKey; }
    std::optional<QString> lastLinuxBuildIconKey() const { return m_lastLinuxBuildIconKey; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleSync();
    QCoro::Task<void> syncWindowThenBuildIconLater();
    QCoro::Task<void> syncWindow();
    QCoro::Task<void> syncBuildIcon();

    AppContainer& m_container;
    QPointer<QWidget> m_child;
    bool m_scheduled = false;
    class QTimer* m_buildIconTimer = nullptr;
    std::optional<QString> m_lastTitle;
    std::optional<std::optional<QString>> m_lastIconKeyState;
    std::optional<QString> m_lastIconKey;
    std::optional<bool> m_lastDarkFrame;
    std::optional<QString> m_lastBuildIconKey;
    std::optional<QString> m_lastLinuxBuildIconKey;
};

}  // namespace velmora
