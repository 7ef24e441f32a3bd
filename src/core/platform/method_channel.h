#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace velmora {

struct MethodCall {
    QString method;
    // A map from strings when the caller sent one; anything else as received.
    QVariant arguments;
};

// An error answer of a channel handler.
class PlatformException : public std::runtime_error {
public:
    PlatformException(QString code, QString message, QVariant details = {});
    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }
    const QVariant& details() const { return m_details; }

private:
    QString m_code;
    QString m_message;
    QVariant m_details;
};

// The answer when no handler is installed or the handler does not know the method.
class MissingPluginException : public std::runtime_error {
public:
    explicit MissingPluginException(const QString& what);
};

// How a handler answers one call: exactly one of the three, once, possibly later.
class MethodResult {
public:
    using Sink = std::function<void(int kind, QVariant value, QString code, QString message)>;
    explicit MethodResult(Sink sink);
    void success(QVariant value = {}) const;
    void error(const QString& code, const QString& message, const QVariant& details = {}) const;
    void notImplemented() const;

private:
    std::shared_ptr<struct MethodResultState> m_state;
};

using MethodCallHandler = std::function<void(const MethodCall&, const MethodResult&)>;

// The in-process transport between the host program and the library.
class MethodChannelRegistry {
public:
    static void setHandler(const QString& channel, MethodCallHandler handler);
    static void removeHandler(const QString& channel);
    static bool hasHandler(const QString& channel);
    // Delivers a call on the calling (main) thread.
    static void send(const QString& channel, const MethodCall& call, MethodResult::Sink sink);
};

// Client side of a channel, used by the library.
class MethodChannel {
public:
    explicit MethodChannel(QString name) : m_name(std::move(name)) {}
    const QString& name() const { return m_name; }

    // Gives the handler's result; throws PlatformException for an error answer
    // and MissingPluginException for "not implemented".
    QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {}) const;

private:
    QString m_name;
};

}  // namespace velmora
