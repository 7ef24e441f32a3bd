/*
 * Carries named method calls to handlers registered by channel name and brings their answers back
 * to a coroutine. invokeMethod sends the call through the registry with a sink that fills a
 * PendingAnswer, waits if no answer has come yet, and turns the answer into a return value or an
 * exception. A handler may answer during the call or later, and the first answer is the one that
 * counts.
 */
#include "core/platform/method_channel.h"

#include <QHash>

#include <qcoro/qcorosignal.h>

namespace velmora {

namespace {
// Values start at 0 because PendingAnswer uses -1 for "no answer yet".
enum ResultKind { kSuccess = 0, kError = 1, kNotImplemented = 2 };

// Built on first use, so a handler can be registered during static initialisation. There is no
// lock: registration and calls belong on one thread.
QHash<QString, MethodCallHandler>& handlers() {
    static QHash<QString, MethodCallHandler> h;
    return h;
}

// Carries a possibly later answer back to the awaiting coroutine.
class PendingAnswer : public QObject {
    Q_OBJECT
public:
    int kind = -1;
    QVariant value;
    QString code;
    QString message;
    // Stores all fields before the signal, because the coroutine may resume inside the emit and
    // read them at once.
    void answer(int k, QVariant v, QString c, QString m) {
        kind = k;
        value = std::move(v);
        code = std::move(c);
        message = std::move(m);
        Q_EMIT answered();
    }
Q_SIGNALS:
    void answered();
};
}  // namespace

// Shared by all copies of a MethodResult, so an answer through one copy closes the others too.
struct MethodResultState {
    MethodResult::Sink sink;
    bool done = false;
};

// The base class is initialised first and reads message before it is moved into the member.
PlatformException::PlatformException(QString code, QString message, QVariant details)
    : std::runtime_error(message.toStdString()),
      m_code(std::move(code)),
      m_message(std::move(message)),
      m_details(std::move(details)) {}

MissingPluginException::MissingPluginException(const QString& what)
    : std::runtime_error(what.toStdString()) {}

MethodResult::MethodResult(Sink sink) : m_state(std::make_shared<MethodResultState>()) {
    m_state->sink = std::move(sink);
}

void MethodResult::success(QVariant value) const {
    if (m_state->done) return;
    // Set before the sink runs, so a second answer given from within the sink is ignored.
    m_state->done = true;
    m_state->sink(kSuccess, std::move(value), {}, {});
}

void MethodResult::error(const QString& code, const QString& message, const QVariant& details) const {
    if (m_state->done) return;
    m_state->done = true;
    // The details travel in the value slot; invokeMethod reads them back from there for the
    // exception.
    m_state->sink(kError, details, code, message);
}

void MethodResult::notImplemented() const {
    if (m_state->done) return;
    m_state->done = true;
    m_state->sink(kNotImplemented, {}, {}, {});
}

void MethodChannelRegistry::setHandler(const QString& channel, MethodCallHandler handler) {
    handlers().insert(channel, std::move(handler));
}

void MethodChannelRegistry::removeHandler(const QString& channel) { handlers().remove(channel); }

bool MethodChannelRegistry::hasHandler(const QString& channel) {
    return handlers().contains(channel);
}

void MethodChannelRegistry::send(const QString& channel, const MethodCall& call,
                                 MethodResult::Sink sink) {
    // Made before the lookup, so a channel without a handler answers through the same path as one
    // that declines the method.
    MethodResult result(std::move(sink));
    auto found = handlers().constFind(channel);
    if (found == handlers().constEnd()) {
        result.notImplemented();
        return;
    }
    // Copy: the handler may replace itself while it runs.
    MethodCallHandler handler = found.value();
    handler(call, result);
}

QCoro::Task<QVariant> MethodChannel::invokeMethod(QString method, QVariant arguments) const {
    auto pending = std::make_shared<PendingAnswer>();
    // The sink holds only a weak reference: an answer that arrives after the coroutine is gone
    // finds nothing to fill and is dropped.
    std::weak_ptr<PendingAnswer> weak = pending;
    MethodChannelRegistry::send(m_name, MethodCall{method, arguments},
                                [weak](int kind, QVariant value, QString code, QString message) {
                                    if (auto p = weak.lock()) {
                                        p->answer(kind, std::move(value), std::move(code),
                                                  std::move(message));
                                    }
                                });
    // A handler that answered during send() has already emitted the signal, and waiting for it now
    // would not end. The kind tells the two cases apart.
    if (pending->kind < 0) {
        co_await qCoro(pending.get(), &PendingAnswer::answered);
    }
    switch (pending->kind) {
        case kSuccess:
            co_return pending->value;
        case kError:
            throw PlatformException(pending->code, pending->message, pending->value);
        default:
            throw MissingPluginException(QStringLiteral("No implementation found for method %1 on channel %2")
                                             .arg(method, m_name));
    }
}

}  // namespace velmora

#include "method_channel.moc"
