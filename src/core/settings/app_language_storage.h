#pragma once

#include "core/localization/app_strings.h"

#include <qcoro/qcorotask.h>

namespace velmora {

// language_settings.json: {"language": "<AppLanguage name>"}.
class AppLanguageStorage {
public:
    static constexpr const char* fileName = "language_settings.json";

    virtual ~AppLanguageStorage() = default;
    // system for a missing or malformed file or an unknown name; throws when
    // the file cannot be read.
    virtual QCoro::Task<AppLanguage> read();
    virtual QCoro::Task<void> write(AppLanguage language);
};

}  // namespace velmora
