#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace velmora {

// Text of an error as a screen shows it after its localised prefix.
QString errorText(const std::exception_ptr& error);

// The state of an asynchronous state holder: loading, a value, or an error.
template <class T>
class AsyncValue {
public:
    enum class Kind { loading, data, error };

    static AsyncValue loading() { return AsyncValue(Kind::loading); }
    static AsyncValue data(T value) {
        AsyncValue v(Kind::data);
        v.m_value = std::move(value);
        return v;
    }
    static AsyncValue error(std::exception_ptr error) {
        AsyncValue v(Kind::error);
        v.m_error = std::move(error);
        return v;
    }

    Kind kind() const { return m_kind; }
    bool isLoading() const { return m_kind == Kind::loading; }
    bool hasValue() const { return m_kind == Kind::data; }
    bool hasError() const { return m_kind == Kind::error; }

    // The value; rethrows the error, or throws std::logic_error while loading.
    const T& value() const {
        if (m_kind == Kind::error) std::rethrow_exception(m_error);
        if (m_kind == Kind::loading) throw std::logic_error("value is still loading");
        return *m_value;
    }
    const T* valueOrNull() const { return m_value ? &*m_value : nullptr; }
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }
    std::exception_ptr error() const { return m_error; }
    QString errorMessage() const { return m_error ? errorText(m_error) : QString(); }

private:
    explicit AsyncValue(Kind kind) : m_kind(kind) {}
    Kind m_kind;
    std::optional<T> m_value;
    std::exception_ptr m_error;
};

}  // namespace velmora
