/*
 * Unwraps a type-erased route result; the pointer form of any_cast yields null on a mismatch, so
 * other values give nullopt without throwing.
 */
#include "ui/models/captured_media_result.h"

namespace velmora {

std::optional<CapturedMediaResult> CapturedMediaResult::fromRouteResult(const std::any& result) {
    if (const auto* captured = std::any_cast<CapturedMediaResult>(&result)) return *captured;
    if (const auto* captured = std::any_cast<std::optional<CapturedMediaResult>>(&result)) {
        return *captured;
    }
    return std::nullopt;
}

}  // namespace velmora
