#pragma once

#include "cli/data_folder_lock.h"

#include <QObject>
#include <QString>

class QLocalServer;

namespace velmora::host {

// One running app per data folder. The first start holds the folder's lock and
// listens on a local socket named after the folder; a later start asks it to
// come to the front and then exits.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        // This process holds the lock and listens: it opens the window.
        primary,
        // The running app took the request to come to the front.
        handedOver,
        // Another process holds the lock and does not answer.
        unavailable,
        // The lock cannot be written (a read-only data folder): nobody can
        // change this diary, so the window opens to read it.
        readOnly,
    };

    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Decides before any window exists. Waits at most waitMs for a holder that
    // is starting up or for a short command that holds the lock.
    Claim claim(int waitMs = 5000);

Q_SIGNALS:
    // A second start asked for the window.
    void activationRequested();

private:
    bool listen();
    bool handOver();

    QString m_serverName;
    cli::DataFolderLock m_lock;
    QLocalServer* m_server = nullptr;
};

}  // namespace velmora::host
