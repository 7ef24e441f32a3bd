#include "comma_decimal_locale.h"

#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <clocale>
#include <cstdlib>

namespace velmora::test {

namespace {

constexpr const char* localeName = "de_DE.UTF-8";

bool trySwitch() {
    if (!std::setlocale(LC_NUMERIC, localeName)) return false;
    return std::localeconv()->decimal_point[0] == ',';
}

// LOCPATH pointing at a folder holding a German locale compiled for this
// process, or empty when localedef is not there.
QString compiledLocaleFolder() {
    static const QString folder = [] {
        const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
        if (localedef.isEmpty()) return QString();
        // Inside the private HOME, so it goes with it.
        const QString dir = QDir(homePath()).filePath(QStringLiteral(".test-locales"));
        QDir().mkpath(dir);
        QProcess process;
        process.start(localedef, {QStringLiteral("-i"), QStringLiteral("de_DE"),
                                  QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                  QDir(dir).filePath(QString::fromLatin1(localeName))});
        // localedef reports warnings with exit status 1 while still writing
        // a usable locale; whether setlocale accepts it is what counts.
        if (!process.waitForFinished(60000)) return QString();
        return dir;
    }();
    return folder;
}

}  // namespace

CommaDecimalLocale::CommaDecimalLocale() : m_savedDefault(QLocale()) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    m_savedNumeric = previous ? previous : "C";
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    m_active = trySwitch();
    if (!m_active) {
        const QString folder = compiledLocaleFolder();
        if (!folder.isEmpty()) {
            qputenv("LOCPATH", QFile::encodeName(folder));
            m_active = trySwitch();
        }
    }
}

CommaDecimalLocale::~CommaDecimalLocale() {
    QLocale::setDefault(m_savedDefault);
    std::setlocale(LC_NUMERIC, m_savedNumeric.c_str());
}

}  // namespace velmora::test
