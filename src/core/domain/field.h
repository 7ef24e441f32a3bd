#pragma once

#include <optional>
#include <utility>

namespace velmora {

// An argument of copyWith for a field that may be kept, set or cleared.
// Default-constructed it keeps the current value; from a value it sets it;
// from std::nullopt it clears it.
template <class T>
class Field {
public:
    Field() = default;
    Field(T value) : m_kind(Kind::set), m_value(std::move(value)) {}
    Field(std::nullopt_t) : m_kind(Kind::clear) {}
    // Sets when the optional holds a value, clears otherwise.
    static Field fromOptional(std::optional<T> value) {
        return value ? Field(std::move(*value)) : Field(std::nullopt);
    }
    static Field keep() { return Field(); }
    static Field clear() { return Field(std::nullopt); }

    bool isKept() const { return m_kind == Kind::keep; }
    bool isCleared() const { return m_kind == Kind::clear; }
    bool isSet() const { return m_kind == Kind::set; }

    std::optional<T> applyTo(const std::optional<T>& current) const {
        switch (m_kind) {
        case Kind::keep: return current;
        case Kind::clear: return std::nullopt;
        case Kind::set: return m_value;
        }
        return current;
    }

private:
    enum class Kind { keep, set, clear };
    Kind m_kind = Kind::keep;
    std::optional<T> m_value;
};

}  // namespace velmora
