#include "cli/json_text_writer.h"

#include <charconv>

namespace velmora::cli {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// One ASCII character as nlohmann writes it inside a string.
inline void appendAscii(std::string& out, char16_t c) {
    switch (c) {
        case u'\b':
            out += "\\b";
            return;
        case u'\t':
            out += "\\t";
            return;
        case u'\n':
            out += "\\n";
            return;
        case u'\f':
            out += "\\f";
            return;
        case u'\r':
            out += "\\r";
            return;
        case u'"':
            out += "\\\"";
            return;
        case u'\\':
            out += "\\\\";
            return;
        default:
            break;
    }
    if (c < 0x20) {
        const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xf]};
        out.append(escaped, sizeof escaped);
    } else {
        out.push_back(char(c));
    }
}

// Text already in UTF-8: only ASCII characters are ever escaped, and no byte
// of a longer sequence is ASCII.
void appendEscapedUtf8(std::string& out, std::string_view text) {
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (c >= 0x80)
            out.push_back(byte);
        else
            appendAscii(out, c);
    }
}

// UTF-16 straight to escaped UTF-8. A lone surrogate, which only
// QString::toUtf8 knows how to replace, sends the whole text through it.
void appendEscaped(std::string& out, QStringView text) {
    const std::size_t start = out.size();
    const qsizetype size = text.size();
    const QChar* chars = text.data();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i].unicode();
        if (c < 0x80) {
            appendAscii(out, c);
        } else if (c < 0x800) {
            out.push_back(char(0xc0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3f)));
        } else if (!QChar::isSurrogate(c)) {
            out.push_back(char(0xe0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3f)));
            out.push_back(char(0x80 | (c & 0x3f)));
        } else if (QChar::isHighSurrogate(c) && i + 1 < size &&
                   QChar::isLowSurrogate(chars[i + 1].unicode())) {
            const char32_t code = QChar::surrogateToUcs4(c, chars[i + 1].unicode());
            ++i;
            out.push_back(char(0xf0 | (code >> 18)));
            out.push_back(char(0x80 | ((code >> 12) & 0x3f)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3f)));
            out.push_back(char(0x80 | (code & 0x3f)));
        } else {
            out.resize(start);
            const QByteArray utf8 = text.toUtf8();
            appendEscapedUtf8(out, std::string_view(utf8.constData(), std::size_t(utf8.size())));
            return;
        }
    }
}

}  // namespace

JsonTextWriter::JsonTextWriter(Sink sink, std::size_t chunkSize)
    : m_sink(std::move(sink)), m_chunkSize(chunkSize) {
    m_buffer.reserve(chunkSize + 4096);
}

void JsonTextWriter::indent(std::size_t depth) {
    m_buffer.append(2 * depth, ' ');
}

void JsonTextWriter::beforeValue() {
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_levels.empty()) return;
    Level& level = m_levels.back();
    m_buffer += level.empty ? "\n" : ",\n";
    level.empty = false;
    indent(m_levels.size());
}

void JsonTextWriter::key(std::string_view name) {
    beforeValue();
    m_buffer.push_back('"');
    appendEscapedUtf8(m_buffer, name);
    m_buffer += "\": ";
    m_afterKey = true;
}

void JsonTextWriter::begin(char open) {
    beforeValue();
    m_buffer.push_back(open);
    m_levels.push_back({});
}

void JsonTextWriter::end(char close) {
    const bool empty = m_levels.back().empty;
    m_levels.pop_back();
    if (!empty) {
        m_buffer.push_back('\n');
        indent(m_levels.size());
    }
    m_buffer.push_back(close);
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
    m_buffer.push_back('"');
    appendEscaped(m_buffer, text);
    m_buffer.push_back('"');
}

void JsonTextWriter::value(std::string_view utf8) {
    beforeValue();
    m_buffer.push_back('"');
    appendEscapedUtf8(m_buffer, utf8);
    m_buffer.push_back('"');
}

void JsonTextWriter::value(qint64 number) {
    beforeValue();
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, number);
    m_buffer.append(digits, written.ptr);
}

void JsonTextWriter::null() {
    beforeValue();
    m_buffer += "null";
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
            m_buffer += json.dump();
            return;
    }
}

void JsonTextWriter::flushIfFull() {
    if (m_buffer.size() < m_chunkSize) return;
    m_sink(m_buffer);
    m_buffer.clear();
}

void JsonTextWriter::finish() {
    if (m_buffer.empty()) return;
    m_sink(m_buffer);
    m_buffer.clear();
}

}  // namespace velmora::cli
