#include "core/migration/manifest_entry_slices.h"

#include <cstring>

namespace velmora {
namespace {

// Beyond any diary; a text listing more is read as a whole, which never holds
// a place for every element.
constexpr size_t kMostElements = 1'000'000;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One past the closing quote of the string that opens at `at`, or -1. A
// quote after an odd number of backslashes is part of the text.
qsizetype stringEnd(const char* data, qsizetype size, qsizetype at) {
    for (qsizetype from = at + 1; from < size;) {
        const auto* quote = static_cast<const char*>(
            std::memchr(data + from, '"', static_cast<size_t>(size - from)));
        if (quote == nullptr) return -1;
        const qsizetype end = quote - data;
        qsizetype backslashes = 0;
        while (end - backslashes - 1 > at && data[end - backslashes - 1] == '\\') ++backslashes;
        if (backslashes % 2 == 0) return end + 1;
        from = end + 1;
    }
    return -1;
}

}  // namespace

std::optional<ManifestEntrySlices> sliceManifestEntries(const QByteArray& text) {
    const char* data = text.constData();
    const qsizetype size = text.size();
    qsizetype at = 0;
    while (at < size && isSpace(data[at])) ++at;
    if (at == size || data[at] != '{') return std::nullopt;

    ManifestEntrySlices slices;
    std::vector<char> closers{'}'};  // the bracket each open one needs
    bool keyNext = true;             // at the top level, the next string is a key
    bool valueNext = false;          // at the top level, a value begins next
    bool entriesKey = false;         // the value under way is that of "entries"
    int entriesKeys = 0;
    bool inEntries = false;
    qsizetype arrayBegin = -1;
    qsizetype arrayEnd = -1;
    qsizetype elementBegin = -1;  // -1 between elements
    qsizetype lastEnd = 0;        // one past the last byte that was not a space

    const auto endElement = [&]() {
        if (elementBegin < 0 || slices.elements.size() == kMostElements) return false;
        slices.elements.push_back({elementBegin, lastEnd});
        elementBegin = -1;
        return true;
    };

    for (++at; at < size && !closers.empty(); ++at) {
        const char c = data[at];
        if (isSpace(c)) continue;
        const size_t depth = closers.size();
        const bool elementLevel = inEntries && depth == 2;
        if (c == ']' || c == '}') {
            if (closers.back() != c) return std::nullopt;
            if (elementLevel) {
                // An array with elements ends with one; "[]" has none.
                if (elementBegin >= 0 ? !endElement() : !slices.elements.empty()) {
                    return std::nullopt;
                }
                inEntries = false;
                arrayEnd = at;
            }
            closers.pop_back();
            lastEnd = at + 1;
            continue;
        }
        if (c == ',') {
            if (elementLevel && !endElement()) return std::nullopt;
            if (depth == 1) {
                keyNext = true;
                entriesKey = false;
            }
            lastEnd = at + 1;
            continue;
        }
        if (c == ':') {
            if (depth == 1) valueNext = true;
            lastEnd = at + 1;
            continue;
        }
        // The first byte of a value, or of a key.
        if (elementLevel && elementBegin < 0) elementBegin = at;
        const bool topValue = depth == 1 && valueNext;
        if (topValue) valueNext = false;
        if (c == '"') {
            const qsizetype end = stringEnd(data, size, at);
            if (end < 0) return std::nullopt;
            if (depth == 1 && keyNext) {
                keyNext = false;
                const char* key = data + at + 1;
                const qsizetype length = end - at - 2;
                if (std::memchr(key, '\\', static_cast<size_t>(length))) return std::nullopt;
                entriesKey = length == 7 && std::memcmp(key, "entries", 7) == 0;
                if (entriesKey && ++entriesKeys > 1) return std::nullopt;
            }
            at = end - 1;
            lastEnd = end;
            continue;
        }
        if (c == '[' || c == '{') {
            if (topValue && entriesKey && c == '[') {
                inEntries = true;
                arrayBegin = at;
            }
            closers.push_back(c == '[' ? ']' : '}');
        }
        lastEnd = at + 1;
    }
    if (!closers.empty() || arrayBegin < 0 || arrayEnd < 0) return std::nullopt;
    for (; at < size; ++at) {
        if (!isSpace(data[at])) return std::nullopt;
    }
    slices.outer = text.left(arrayBegin) + "[]" + text.mid(arrayEnd + 1);
    return slices;
}

}  // namespace velmora
