#pragma once

#include <QString>
#include <QStringList>

namespace velmora::cli {

// The command line's own texts, in Chinese or English. Failure texts of the
// diary's operations come from AppStrings, as in the app.
class CliTexts {
public:
    explicit CliTexts(bool chinese) : m_chinese(chinese) {}

    QString help() const;
    QString usageHint() const;
    QString unknownCommand(const QString& command) const;
    QString unknownOption(const QString& option) const;
    QString missingValue(const QString& option) const;
    QString wrongArgumentCount(const QString& command) const;
    QString missingTitle() const;
    QString badLanguage(const QString& value) const;
    QString unknownMood(const QString& id, const QStringList& known) const;
    QString noEntry(const QString& id) const;
    QString noActiveEntry(const QString& id) const;
    QString noTrashedEntry(const QString& id) const;
    QString dataFolderBusy() const;
    QString dataFolderNotWritable() const;
    QString importNeedsConfirmation(int entryCount) const;
    QString badDate(const QString& value) const;
    QString badYear(const QString& value) const;

private:
    QString pick(const char16_t* chinese, const char16_t* english) const {
        return QString::fromUtf16(m_chinese ? chinese : english);
    }
    bool m_chinese;
};

}  // namespace velmora::cli
