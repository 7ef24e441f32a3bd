#pragma once

// A reverse-geocoding web service on 127.0.0.1 that answers as each test
// tells it: a fixed answer, silence, a trickle or a flood of bytes.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

namespace velmora::test {

class FakeGeocoderServer {
public:
    FakeGeocoderServer() {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_context, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) accept(socket);
        });
    }

    QUrl baseUrl() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
    }

    // The heads (request line and headers) of the requests received.
    const QList<QByteArray>& requests() const { return m_requests; }

    void respond(int status, const QByteArray& body, const QByteArray& extraHeaders = {}) {
        m_answer = [=](QTcpSocket* socket) {
            socket->write("HTTP/1.1 " + QByteArray::number(status) + " Status\r\n" +
                          "Content-Type: application/json; charset=utf-8\r\n" +
                          "Content-Length: " + QByteArray::number(body.size()) + "\r\n" +
                          extraHeaders + "Connection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        };
    }

    // Reads the request and never says a word.
    void neverAnswer() {
        m_answer = [](QTcpSocket*) {};
    }

    // Sends the head and then one byte of a long body now and then, so the
    // connection is never idle for long.
    void trickle() {
        m_answer = [this](QTcpSocket* socket) {
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                "Content-Length: 100000\r\n\r\n{");
            auto* timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->write(" "); });
            timer->start(20);
        };
    }

    // A body of totalBytes, announced by its length or sent without one until
    // the connection closes.
    void flood(qint64 totalBytes, bool announceLength) {
        m_answer = [=](QTcpSocket* socket) {
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
            if (announceLength)
                head += "Content-Length: " + QByteArray::number(totalBytes) + "\r\n";
            socket->write(head + "Connection: close\r\n\r\n");
            // Read to its end, the body would be a usable answer.
            const QByteArray opening = R"({"display_name": "Too, Big", "pad": ")";
            const QByteArray closing = "\"}";
            auto sent = std::make_shared<qint64>(0);
            auto more = [=] {
                if (socket->bytesToWrite() > 256 * 1024) return;
                if (*sent >= totalBytes) {
                    socket->disconnectFromHost();
                    return;
                }
                QByteArray chunk;
                if (*sent == 0) chunk += opening;
                const qint64 left = totalBytes - *sent - chunk.size() - closing.size();
                chunk += QByteArray(qMin<qint64>(64 * 1024, left), 'x');
                if (left <= 64 * 1024) chunk += closing;
                const qint64 written = socket->write(chunk);
                if (written < 0) return;
                *sent += written;
            };
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
            more();
        };
    }

private:
    void accept(QTcpSocket* socket) {
        m_sockets.append(socket);
        auto head = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head] {
            if (head->endsWith("\r\n\r\n")) {
                socket->readAll();
                return;
            }
            *head += socket->readAll();
            const qsizetype end = head->indexOf("\r\n\r\n");
            if (end < 0) return;
            head->truncate(end + 4);
            m_requests.append(*head);
            if (m_answer) m_answer(socket);
        });
    }

    QTcpServer m_server;
    QObject m_context;
    QList<QPointer<QTcpSocket>> m_sockets;
    QList<QByteArray> m_requests;
    std::function<void(QTcpSocket*)> m_answer;
};

}  // namespace velmora::test
