/*
 * Carries out one analysis, from settings lookup to parsed answer. analyzeEntry takes what it
 * needs from the service and the container, analyze settles the configuration, checks it and the
 * entry and builds the request, and exchange posts it and turns the reply into a DiaryAiResult.
 * The checks come before the post, so a missing key or an empty entry ends the call without a
 * request. During the exchange, handlers on the reply and a timer fill a shared state and may
 * abort the reply; the coroutine reads that state once the reply has finished.
 */
#include "core/ai/diary_ai_service.h"

#include "core/ai/diary_ai_request.h"
#include "core/ai/diary_ai_response_parser.h"
#include "core/container/app_container.h"
#include "core/settings/settings_providers.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcoronetworkreply.h>

namespace velmora {
namespace {

// What the reply's handlers learn. Shared with them rather than kept in the
// coroutine frame: an abort from a handler finishes the reply at once, which
// may end the coroutine while the handler is still running.
struct ExchangeState {
    QByteArray body;
    // Both flags are set before the abort they explain, so the resumed coroutine can tell its own
    // abort from a network error.
    bool timedOut = false;
    bool tooLarge = false;
};

// The coroutine may be resumed from inside a signal of the reply or the timer. Deleting either
// there would pull the object out from under its own emission, so deletion waits for the event
// loop.
struct DeleteLater {
    void operator()(QObject* object) const {
        if (object) object->deleteLater();
    }
};

bool isUsableAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.isRelative() && !url.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

// Header values carry no line breaks or other control characters, so a key
// can never add a header of its own.
bool isSendableKey(const QString& key) {
    for (const QChar c : key) {
        // Printable ASCII only, which also means toLatin1() in analyze turns each character into
        // the same byte.
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
    }
    return true;
}

// Failures below HTTP: no answer, or an answer that broke off. Content and
// server errors are Qt's names for error statuses, which the status rule handles.
bool isTransportError(QNetworkReply::NetworkError error) {
    if (error == QNetworkReply::NoError) return false;
    // Relies on Qt numbering each group of errors as one block. ContentNotFoundError, set for a
    // 404, falls in the first block and gives false; ConnectionRefusedError lies in neither and
    // gives true.
    const bool contentError =
        error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError;
    const bool serverError =
        error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError;
    return !contentError && !serverError;
}

std::optional<int> statusCodeOf(const QNetworkReply& reply) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) return std::nullopt;
    bool ok = false;
    const int code = status.toInt(&ok);
    if (!ok || code <= 0) return std::nullopt;
    return code;
}

bool isErrorStatus(std::optional<int> status) {
    // 404 gives true; 302 and a missing status give false, so a caller must check for a missing
    // status itself.
    return status && *status >= 400;
}

QCoro::Task<DiaryAiResult> exchange(std::shared_ptr<QNetworkAccessManager> network,
                                    QNetworkRequest request, QByteArray body,
                                    std::chrono::milliseconds timeLimit) {
    const qint64 cap = DiaryAiService::maxResponseBytes;
    auto state = std::make_shared<ExchangeState>();
    std::unique_ptr<QNetworkReply, DeleteLater> reply(network->post(request, body));
    QNetworkReply* const raw = reply.get();

    // An error status decides the result without the body, so its body is
    // dropped rather than aborted: Qt reports such a status as an error of its
    // own, which must not cross an abort.
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, state, cap] {
        if (isErrorStatus(statusCodeOf(*raw))) return;
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        // Stops before the body is stored when the announced length is over the cap: 3145728
        // against 2097152, say. A missing or understated length is caught in the readyRead
        // handler.
        if (length.isValid() && length.toLongLong() > cap && !state->tooLarge) {
            state->tooLarge = true;
            raw->abort();
        }
    });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, state, cap] {
        if (state->tooLarge || state->timedOut) return;
        if (isErrorStatus(statusCodeOf(*raw))) {
            raw->skip(raw->bytesAvailable());
            return;
        }
        // Counts the waiting bytes before reading them, so the body never passes the cap. With
        // 2097000 held, 152 more bring it to exactly 2097152 and are kept; 153 abort the reply.
        if (state->body.size() + raw->bytesAvailable() > cap) {
            state->tooLarge = true;
            raw->abort();
            return;
        }
        state->body += raw->readAll();
    });

    std::unique_ptr<QTimer, DeleteLater> limit(new QTimer);
    limit->setSingleShot(true);
    QObject::connect(limit.get(), &QTimer::timeout, raw, [raw, state] {
        state->timedOut = true;
        raw->abort();
    });
    // Runs once from the post and is not restarted by incoming data, so a slow trickle ends at the
    // limit too.
    limit->start(timeLimit);

    co_await raw;
    limit->stop();

    // Checked first: a timeout is reported without a status even if an error status had already
    // arrived.
    if (state->timedOut) co_return DiaryAiResult::failed(DiaryAiFailure::requestFailed);
    const std::optional<int> status = statusCodeOf(*raw);
    if (isErrorStatus(status)) {
        co_return DiaryAiResult::failed(DiaryAiFailure::requestFailed, status);
    }
    if (!state->tooLarge) {
        // Bytes can be left that no readyRead handler took; they count against the same cap.
        if (state->body.size() + raw->bytesAvailable() > cap) {
            state->tooLarge = true;
        } else {
            state->body += raw->readAll();
        }
    }
    if (state->tooLarge || !status || isTransportError(raw->error())) {
        co_return DiaryAiResult::failed(DiaryAiFailure::requestFailed);
    }

    const auto analysis = parseDiaryAiSuggestion(state->body);
    // A readable answer with nothing in it counts as invalid, so a success from here carries a
    // non-empty analysis.
    if (!analysis || analysis->isEmpty()) {
        co_return DiaryAiResult::failed(DiaryAiFailure::invalidResponse);
    }
    co_return DiaryAiResult::succeeded(*analysis);
}

// A free function with everything passed by value, so nothing here refers back to the service.
// storage is used only when knownConfig is empty and may be null otherwise.
QCoro::Task<DiaryAiResult> analyze(std::optional<DiaryAiProviderConfig> knownConfig,
                                   std::shared_ptr<DiaryAiSettingsStorage> storage,
                                   std::optional<QString> launchApiKey,
                                   std::shared_ptr<QNetworkAccessManager> network,
                                   std::chrono::milliseconds timeLimit, DiaryEntry entry,
                                   bool includeEmotionalSupport, bool includeQuestionSuggestion,
                                   bool chineseInterface) {
    DiaryAiProviderConfig config = DiaryAiProviderConfig::forPreset();
    if (knownConfig) {
        config = *knownConfig;
    } else {
        try {
            auto read = storage->readConfig();
            config = co_await std::move(read);
        } catch (...) {
            // Unreadable settings fall back to the preset, to which the launch key can still be
            // added.
            config = DiaryAiProviderConfig::forPreset();
        }
    }
    config = withDiaryAiLaunchKey(config, launchApiKey);

    const std::optional<QString> apiKey = config.normalizedApiKey();
    const QString model = config.normalizedModel();
    // The order of the checks picks the failure reported: with no key and no usable address the
    // caller gets apiKeyMissing.
    if (!apiKey) co_return DiaryAiResult::failed(DiaryAiFailure::apiKeyMissing);
    const std::optional<QString> address = resolveDiaryAiRequestUrl(config.normalizedBaseUrl());
    if (!address || model.isEmpty()) {
        co_return DiaryAiResult::failed(DiaryAiFailure::configurationInvalid);
    }
    if (isDiaryAiInputEmpty(entry)) {
        co_return DiaryAiResult::failed(DiaryAiFailure::insufficientInput);
    }

    // Strict mode rejects a malformed address, such as one with a bare space, where the default
    // tolerant mode would repair it.
    const QUrl url(*address, QUrl::StrictMode);
    if (!isUsableAddress(url))
        co_return DiaryAiResult::failed(DiaryAiFailure::configurationInvalid);
    if (!isSendableKey(*apiKey)) co_return DiaryAiResult::failed(DiaryAiFailure::requestFailed);

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader(QByteArrayLiteral("Authorization"),
                         QByteArrayLiteral("Bearer ") + apiKey->toLatin1());
    // The key goes to the configured address only: a redirect is an answer
    // like any other, not a second request.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // The manager is shared by the service's calls, so cookies are neither sent nor kept from one
    // to the next.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    const QByteArray body = buildDiaryAiRequestBody(
        model,
        buildDiaryAiSystemPrompt(includeEmotionalSupport, includeQuestionSuggestion,
                                 chineseInterface),
        buildDiaryAiUserPrompt(entry));
    auto sent = exchange(std::move(network), std::move(request), body, timeLimit);
    co_return co_await std::move(sent);
}

}  // namespace

DiaryAiService::DiaryAiService(AppContainer& container, std::optional<QString> launchApiKey,
                               std::chrono::milliseconds timeLimit)
    : m_container(container),
      m_launchApiKey(std::move(launchApiKey)),
      m_timeLimit(timeLimit),
      m_network(std::make_shared<QNetworkAccessManager>()) {}

DiaryAiService::~DiaryAiService() = default;

// A QCoro task starts running at the call, so the part up to the first real wait runs while the
// service is still there.
QCoro::Task<DiaryAiResult> DiaryAiService::analyzeEntry(DiaryEntry entry,
                                                        bool includeEmotionalSupport,
                                                        bool includeQuestionSuggestion,
                                                        bool chineseInterface) {
    // Everything taken from the service is taken before the first wait; after
    // it the service may be gone.
    std::optional<DiaryAiProviderConfig> known;
    std::shared_ptr<DiaryAiSettingsStorage> storage;
    try {
        if (m_container.exists(diaryAiConfigControllerProvider)) {
            const auto controller = m_container.read(diaryAiConfigControllerProvider);
            // A controller still loading or in error gives no value, and the stored settings are
            // read instead.
            if (controller->state().hasValue()) known = controller->state().value();
        }
        if (!known) storage = m_container.read(diaryAiSettingsStorageProvider);
    } catch (...) {
        // With known set, analyze does not touch the storage, which may be null here.
        known = DiaryAiProviderConfig::forPreset();
    }
    try {
        auto running = analyze(std::move(known), std::move(storage), m_launchApiKey, m_network,
                               m_timeLimit, std::move(entry), includeEmotionalSupport,
                               includeQuestionSuggestion, chineseInterface);
        co_return co_await std::move(running);
    } catch (...) {
        // Nothing expected throws here; whatever does (memory exhaustion) must
        // still end the caller's wait with a failure.
        co_return DiaryAiResult::failed(DiaryAiFailure::requestFailed);
    }
}

DiaryAiProviderConfig withDiaryAiLaunchKey(const DiaryAiProviderConfig& config,
                                           const std::optional<QString>& launchApiKey) {
    // A key in the configuration wins. Otherwise " abc " is filled in as "abc", and a blank launch
    // key changes nothing.
    if (config.normalizedApiKey() || !launchApiKey) return config;
    const QString key = launchApiKey->trimmed();
    if (key.isEmpty()) return config;
    return config.copyWith(std::nullopt, std::nullopt, std::optional<QString>(key));
}

}  // namespace velmora
