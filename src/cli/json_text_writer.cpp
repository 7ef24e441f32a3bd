/*
 * Builds JSON text in one growing byte buffer and passes it on when a container closes with at
 * least the chunk size waiting. Callers open containers, name members with key() and give values,
 * while beforeValue() works out commas, line breaks and indentation from m_levels and m_afterKey.
 * Strings reserve their worst case through room() and then record what was really written through
 * commit(). Every begin needs its matching end, and finish() must come last or the remaining bytes
 * never reach the sink.
 */
#include "cli/json_text_writer.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace velmora::cli {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// The longest form of one UTF-16 unit: a control character as \u00XX.
constexpr std::size_t kMostBytesPerUnit = 6;

// One ASCII character as nlohmann writes it inside a string; gives the end.
inline char* putAscii(char* out, char16_t c) {
    char escape = 0;
    switch (c) {
        case u'\b':
            escape = 'b';
            break;
        case u'\t':
            escape = 't';
            break;
        case u'\n':
            escape = 'n';
            break;
        case u'\f':
            escape = 'f';
            break;
        case u'\r':
            escape = 'r';
            break;
        case u'"':
            escape = '"';
            break;
        case u'\\':
            escape = '\\';
            break;
        default:
            break;
    }
    if (escape) {
        *out++ = '\\';
        *out++ = escape;
    } else if (c < 0x20) {
        const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xf]};
        std::memcpy(out, escaped, sizeof escaped);
        out += sizeof escaped;
    } else {
        *out++ = char(c);
    }
    return out;
}

}  // namespace

JsonTextWriter::JsonTextWriter(Sink sink, std::size_t chunkSize)
    : m_sink(std::move(sink)), m_chunkSize(chunkSize) {
    // The extra 4096 bytes let the text run somewhat past the chunk size without a reallocation,
    // since the size is checked only when a container closes.
    room(chunkSize + 4096);
}

char* JsonTextWriter::room(std::size_t size) {
    // Growing moves the text, so a pointer from an earlier room() call is dead once room() runs
    // again. At least doubling the capacity keeps copying cheap over many small appends.
    if (m_size + size > m_capacity) {
        const std::size_t capacity = std::max(m_size + size, 2 * m_capacity);
        auto data = std::make_unique<char[]>(capacity);
        if (m_size) std::memcpy(data.get(), m_data.get(), m_size);
        m_data = std::move(data);
        m_capacity = capacity;
    }
    return m_data.get() + m_size;
}

void JsonTextWriter::append(std::string_view bytes) {
    char* out = room(bytes.size());
    std::memcpy(out, bytes.data(), bytes.size());
    m_size += bytes.size();
}

// Text already in UTF-8: only ASCII characters are ever escaped, and no byte
// of a longer sequence is ASCII.
void JsonTextWriter::appendEscapedUtf8(std::string_view text) {
    char* out = room(text.size() * kMostBytesPerUnit);
    for (const char byte : text) {
        // Plain char may be signed, and then bytes from 0x80 up would be negative and fail the
        // comparison below.
        const auto c = static_cast<unsigned char>(byte);
        if (c >= 0x80)
            *out++ = byte;
        else
            out = putAscii(out, c);
    }
    commit(out);
}

// UTF-16 straight to escaped UTF-8. A lone surrogate, which only
// QString::toUtf8 knows how to replace, sends the whole text through it.
void JsonTextWriter::appendEscaped(QStringView text) {
    const qsizetype size = text.size();
    const QChar* chars = text.data();
    // Six bytes a unit also covers unescaped text: a single unit needs at most three bytes, and a
    // surrogate pair, which is two units, needs four.
    char* out = room(std::size_t(size) * kMostBytesPerUnit);
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i].unicode();
        if (c < 0x80) {
            out = putAscii(out, c);
        } else if (c < 0x800) {
            *out++ = char(0xc0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3f));
        } else if (!QChar::isSurrogate(c)) {
            *out++ = char(0xe0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3f));
            *out++ = char(0x80 | (c & 0x3f));
        } else if (QChar::isHighSurrogate(c) && i + 1 < size &&
                   QChar::isLowSurrogate(chars[i + 1].unicode())) {
            // U+1F600 arrives as D83D DE00 and leaves as F0 9F 98 80. The low half is consumed
            // here, so the loop must step over it.
            const char32_t code = QChar::surrogateToUcs4(c, chars[i + 1].unicode());
            ++i;
            *out++ = char(0xf0 | (code >> 18));
            *out++ = char(0x80 | ((code >> 12) & 0x3f));
            *out++ = char(0x80 | ((code >> 6) & 0x3f));
            *out++ = char(0x80 | (code & 0x3f));
        } else {
            // Nothing of this text is kept: m_size still ends before it.
            const QByteArray utf8 = text.toUtf8();
            // This call reserves its own room from the same m_size and overwrites the partial
            // output, so the old pointer must not be committed afterwards.
            appendEscapedUtf8(std::string_view(utf8.constData(), std::size_t(utf8.size())));
            return;
        }
    }
    commit(out);
}

void JsonTextWriter::indent(std::size_t depth) {
    char* out = room(2 * depth);
    std::memset(out, ' ', 2 * depth);
    m_size += 2 * depth;
}

void JsonTextWriter::beforeValue() {
    // key() has already placed the comma and indentation for this member, so its value continues
    // on the same line.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_levels.empty()) return;
    Level& level = m_levels.back();
    append(level.empty ? std::string_view("\n") : std::string_view(",\n"));
    level.empty = false;
    indent(m_levels.size());
}

void JsonTextWriter::key(std::string_view name) {
    beforeValue();
    append('"');
    appendEscapedUtf8(name);
    append("\": ");
    m_afterKey = true;
}

void JsonTextWriter::begin(char open) {
    // This must run before the push: the bracket is indented at the parent's depth, and the
    // parent's empty flag decides on the comma.
    beforeValue();
    append(open);
    m_levels.push_back({});
}

void JsonTextWriter::end(char close) {
    // Read before the pop removes it. The pop also sets the depth of the closing bracket, so
    // closing a second-level array indents by two spaces.
    const bool empty = m_levels.back().empty;
    m_levels.pop_back();
    if (!empty) {
        append('\n');
        indent(m_levels.size());
    }
    append(close);
    flushIfFull();
}

void JsonTextWriter::beginObject() {
    begin('{');
}

void JsonTextWriter::endObject() {
    end('}');
}

void JsonTextWriter::beginArray() {
    begin('[');
}

void JsonTextWriter::endArray() {
    end(']');
}

void JsonTextWriter::value(QStringView text) {
    beforeValue();
    append('"');
    appendEscaped(text);
    append('"');
}

void JsonTextWriter::value(std::string_view utf8) {
    beforeValue();
    append('"');
    appendEscapedUtf8(utf8);
    append('"');
}

void JsonTextWriter::value(qint64 number) {
    beforeValue();
    // The longest qint64, -9223372036854775808, takes 20 characters, and to_chars adds no
    // terminator.
    char* out = room(24);
    commit(std::to_chars(out, out + 24, number).ptr);
}

void JsonTextWriter::null() {
    beforeValue();
    append("null");
}

void JsonTextWriter::value(const nlohmann::ordered_json& json) {
    using Type = nlohmann::ordered_json::value_t;
    switch (json.type()) {
        case Type::object:
            beginObject();
            for (const auto& [name, item] : json.items()) {
                key(name);
                value(item);
            }
            endObject();
            return;
        case Type::array:
            beginArray();
            for (const auto& item : json) value(item);
            endArray();
            return;
        case Type::string:
            value(std::string_view(json.get_ref<const std::string&>()));
            return;
        case Type::number_integer:
            value(qint64(json.get<std::int64_t>()));
            return;
        case Type::null:
            null();
            return;
        default:
            // Booleans and other numbers are one word wherever they stand.
            beforeValue();
            append(json.dump());
            return;
    }
}

void JsonTextWriter::flushIfFull() {
    if (m_size < m_chunkSize) return;
    // The view points into the buffer, which is refilled from the start afterwards, so the sink
    // must use or copy the bytes before it returns.
    m_sink(std::string_view(m_data.get(), m_size));
    m_size = 0;
}

void JsonTextWriter::finish() {
    // With nothing waiting the sink is not called, so a second finish() has no effect.
    if (m_size == 0) return;
    m_sink(std::string_view(m_data.get(), m_size));
    m_size = 0;
}

}  // namespace velmora::cli
