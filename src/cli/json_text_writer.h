#pragma once

#include <QString>
#include <QStringView>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::cli {

// Writes JSON text exactly as nlohmann's dump(2) lays it out (two spaces a
// level, "key": value, empty containers as [] and {}, UTF-8 kept, control
// characters escaped), value by value, so a long listing is never built as a
// tree first. The text goes to the sink in pieces of about chunkSize bytes;
// finish() hands over the rest.
class JsonTextWriter {
public:
    using Sink = std::function<void(std::string_view)>;

    explicit JsonTextWriter(Sink sink, std::size_t chunkSize = 1 << 16);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The key of the next value inside an object.
    void key(std::string_view name);

    void value(QStringView text);
    void value(std::string_view utf8);
    void value(qint64 number);
    void null();
    // Any nlohmann value, laid out at the current depth.
    void value(const nlohmann::ordered_json& json);

    void finish();

private:
    // Before each value: the separator and indentation its place asks for.
    void beforeValue();
    void begin(char open);
    void end(char close);
    void indent(std::size_t depth);
    void flushIfFull();
    // Room for at least `size` more bytes at the end of the text; commit()
    // says where the bytes written there end.
    char* room(std::size_t size);
    void commit(char* end) { m_size = std::size_t(end - m_data.get()); }
    void append(std::string_view bytes);
    void append(char byte) { *room(1) = byte, ++m_size; }
    void appendEscaped(QStringView text);
    void appendEscapedUtf8(std::string_view text);

    struct Level {
        bool empty = true;
    };

    Sink m_sink;
    std::size_t m_chunkSize;
    // Grown as needed and never cleared byte by byte.
    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    std::vector<Level> m_levels;
    bool m_afterKey = false;
};

}  // namespace velmora::cli
