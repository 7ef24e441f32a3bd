// An AI service's answer body: never an exception, whatever it holds.
#include "core/ai/diary_ai_response_parser.h"

#include <cstdint>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)parseDiaryAiSuggestion(body);
    if (const auto content = extractDiaryAiMessageContent(body)) {
        (void)extractDiaryAiJsonText(*content);
    }
    (void)extractDiaryAiJsonText(QString::fromUtf8(body));
    return 0;
}
