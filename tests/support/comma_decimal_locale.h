#pragma once

#include <QLocale>

#include <string>

namespace velmora::test {

// Makes the process's C numeric locale and Qt's default locale German for one
// scope, so a number that followed either would be written with a decimal
// comma. Minimal machines carry no compiled locales: the German one is
// compiled once per process into a private folder with localedef.
class CommaDecimalLocale {
public:
    CommaDecimalLocale();
    ~CommaDecimalLocale();
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    // Whether the C locale now writes a decimal comma.
    bool active() const { return m_active; }

private:
    QLocale m_savedDefault;
    std::string m_savedNumeric;
    bool m_active = false;
};

}  // namespace velmora::test
