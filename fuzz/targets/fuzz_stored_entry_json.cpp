// The tags and analysis JSON of an entry's row, as a damaged or hand-edited
// database may hold them. Tags that read must write back the same.
#include "core/data/stored_entry_json.h"

#include <cstdint>
#include <cstdlib>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const int length = static_cast<int>(size);
    const QStringList tags = decodeStoredTags(text, length);
    const std::string encoded = encodeStoredTags(tags);
    if (decodeStoredTags(encoded.data(), static_cast<int>(encoded.size())) != tags) std::abort();
    (void)decodeStoredAnalysis(text, length);
    return 0;
}
