#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace velmora {

enum class AppLanguage { system, english, chinese };

// The bilingual text table for one resolved locale ("zh" or "en").
class AppStrings {
public:
    explicit AppStrings(const QLocale& locale);

    // "zh" for any Chinese locale (whatever script or region), else "en".
    static QLocale resolveLocale(const std::optional<QLocale>& locale);

    const QLocale& locale() const { return m_locale; }
    bool isChinese() const { return m_isChinese; }

private:
    QLocale m_locale;
    bool m_isChinese;
};

}  // namespace velmora
