#pragma once

#include "cli/cli_texts.h"
#include "core/localization/app_strings.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <stdexcept>
#include <string_view>

namespace velmora {
class AppContainer;
}

namespace velmora::cli {

// The words after the program's name, sorted out.
struct CliArguments {
    QString command;
    // The command's own arguments, in order.
    QStringList positionals;
    // Options without a value that were given ("--json").
    QSet<QString> flags;
    // Options with a value, each with every value given, in order.
    QMap<QString, QStringList> values;
    bool help = false;
    bool version = false;

    bool has(const QString& flag) const { return flags.contains(flag); }
    // The last value given for the option, or nothing.
    std::optional<QString> value(const QString& option) const {
        const QStringList all = values.value(option);
        return all.isEmpty() ? std::nullopt : std::optional<QString>(all.last());
    }
};

// Wrong usage: the text is printed with a short usage hint, status 2.
class CliUsageError : public std::runtime_error {
public:
    explicit CliUsageError(const QString& text)
        : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// A failure of the operation: the localised text goes to standard error, status 1.
class CliFailure : public std::runtime_error {
public:
    explicit CliFailure(const QString& text)
        : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// What a running command may use. The container is windowless: the commands
// reach the diary through the same controllers and services as the app.
struct CliContext {
    AppContainer& container;
    const CliArguments& arguments;
    AppStrings strings;
    CliTexts texts;
    // Writes text and a line break to standard output.
    std::function<void(const QString&)> print;
    // Writes UTF-8 bytes as they are to standard output.
    std::function<void(std::string_view)> write;
};

// One command of the table. A command that writes runs only while it holds
// the data folder's lock; reading commands run beside the open app.
struct CliCommand {
    QString name;
    int minArguments = 0;
    int maxArguments = 0;
    // Options without a value it accepts.
    QStringList flags;
    // Options with a value it accepts (each may be repeated).
    QStringList valueOptions;
    // Whether this call changes the diary (may depend on its flags).
    std::function<bool(const CliArguments&)> writes;
    // Prints its result; raises CliFailure (or any std::exception) on failure
    // and CliUsageError on wrong usage it finds itself.
    std::function<QCoro::Task<void>(CliContext&)> run;
};

// Every command, in the order the help lists them.
const QList<CliCommand>& cliCommands();

}  // namespace velmora::cli
