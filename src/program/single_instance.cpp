#include "program/single_instance.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace velmora::host {
namespace {

const QByteArray activateRequest = "activate\n";
const QByteArray activatedReply = "ok\n";

}  // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent),
      m_serverName(cli::DataFolderLock::serverName(dataFolder)),
      m_lock(dataFolder) {}

SingleInstance::~SingleInstance() = default;

SingleInstance::Claim SingleInstance::claim(int waitMs) {
    const QDeadlineTimer deadline(waitMs);
    while (true) {
        if (m_lock.tryLock()) {
            listen();
            return Claim::primary;
        }
        if (!m_lock.heldByAnother()) return Claim::readOnly;
        if (handOver()) return Claim::handedOver;
        if (deadline.hasExpired()) return Claim::unavailable;
        // The holder is still starting, or a command holds the lock for a moment.
        QThread::msleep(100);
    }
}

bool SingleInstance::listen() {
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a process that died would block listening; the
    // lock says no live app owns it.
    QLocalServer::removeServer(m_serverName);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                if (!socket->canReadLine()) return;
                if (socket->readLine() == activateRequest) {
                    Q_EMIT activationRequested();
                    socket->write(activatedReply);
                }
                socket->disconnectFromServer();
            });
        }
    });
    // Without the socket the app still runs; later starts then wait and give up.
    return m_server->listen(m_serverName);
}

bool SingleInstance::handOver() {
    // Blocking waits: this runs before the event loop starts, with no window.
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(1000)) return false;
    socket.write(activateRequest);
    if (!socket.waitForBytesWritten(1000)) return false;
    while (socket.bytesAvailable() < activatedReply.size()) {
        if (!socket.waitForReadyRead(3000)) return false;
    }
    return socket.readAll().startsWith(activatedReply);
}

}  // namespace velmora::host
