#include "app/localization/app_strings.h"

namespace velmora {

AppStrings::AppStrings(const QLocale& locale)
    : m_locale(resolveLocale(locale)), m_isChinese(m_locale.language() == QLocale::Chinese) {}

QLocale AppStrings::resolveLocale(const std::optional<QLocale>& locale) {
    // QLocale already maps deprecated language subtags to their current codes.
    if (locale && locale->language() == QLocale::Chinese) return QLocale(QLocale::Chinese);
    return QLocale(QLocale::English);
}

}  // namespace velmora
