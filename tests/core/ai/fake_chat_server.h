#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>
#include <optional>

namespace velmora::test {

// One HTTP request as the fake server read it.
struct RecordedRequest {
    QByteArray method;
    QByteArray path;
    // Names in lower case.
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;
};

// A chat-completions peer on 127.0.0.1 that records each request and answers
// with whatever the test set up: a status and body, raw bytes, or nothing.
class FakeChatServer {
public:
    FakeChatServer() : m_server(std::make_unique<QTcpServer>()) {
        m_server->listen(QHostAddress::LocalHost, 0);
        QObject::connect(m_server.get(), &QTcpServer::newConnection, m_server.get(),
                         [this] { acceptAll(); });
    }

    quint16 port() const { return m_server->serverPort(); }
    QByteArray origin() const { return "http://127.0.0.1:" + QByteArray::number(port()); }

    // A complete answer with a Content-Length, then the connection closes.
    void respond(int status, const QByteArray& body, const QByteArray& extraHeaders = {}) {
        m_answer =
            "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n" +
            "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
            "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
    }
    // Exactly these bytes, then the connection closes (a body without a length
    // ends with the connection).
    void respondRaw(const QByteArray& bytes) { m_answer = bytes; }
    // Reads the request and keeps the connection open without a word.
    void neverAnswer() { m_answer.reset(); }

    const QList<RecordedRequest>& requests() const { return m_requests; }

private:
    void acceptAll() {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            socket->setParent(m_server.get());
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                *buffer += socket->readAll();
                if (auto request = parse(*buffer)) {
                    buffer->clear();
                    m_requests << *request;
                    if (m_answer) {
                        socket->write(*m_answer);
                        socket->disconnectFromHost();
                    }
                }
            });
        }
    }

    static std::optional<RecordedRequest> parse(const QByteArray& bytes) {
        const qsizetype end = bytes.indexOf("\r\n\r\n");
        if (end < 0) return std::nullopt;
        const QList<QByteArray> lines = bytes.left(end).split('\n');
        RecordedRequest request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon < 0) continue;
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (bytes.size() - end - 4 < length) return std::nullopt;
        request.body = bytes.mid(end + 4, length);
        return request;
    }

    std::unique_ptr<QTcpServer> m_server;
    std::optional<QByteArray> m_answer = QByteArray();
    QList<RecordedRequest> m_requests;
};

}  // namespace velmora::test
