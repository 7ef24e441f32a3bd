/*
 * Decides whether a start asks for a command or the window, and carries one command from its words
 * to an exit status. runCommandLine sets up the application and container, then starts the work
 * from inside the event loop. There execute() settles the language first, because later messages
 * depend on it, then parses, checks the argument count, takes the lock if the command writes,
 * repairs leftovers and runs the command. Usage errors end in status 2 and other reported failures
 * in 1, with their texts on stderr so that stdout carries only results.
 */
#include "cli/command_line.h"

#include "cli/cli_command.h"
#include "cli/data_folder_lock.h"
#include "core/container/app_container.h"
#include "core/platform/platform_services.h"
#include "core/recovery/startup_recovery.h"
#include "core/settings/settings_providers.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace velmora::cli {
namespace {

// Shared by three scans of the words: the language lookup, the parser and the window-or-command
// test. All of them must treat the word after a bare --lang as its value, or they would disagree
// about which word is the command.
const QString langOption = QStringLiteral("--lang");

// Qt's own options that take a value; they belong to the window.
bool isQtValueOption(const QString& word) {
    static const QStringList options = {
        QStringLiteral("-platform"),        QStringLiteral("-platformpluginpath"),
        QStringLiteral("-platformtheme"),   QStringLiteral("-plugin"),
        QStringLiteral("-qwindowgeometry"), QStringLiteral("-qwindowtitle"),
        QStringLiteral("-qwindowicon"),     QStringLiteral("-display"),
        QStringLiteral("-geometry"),        QStringLiteral("-style"),
        QStringLiteral("-stylesheet"),      QStringLiteral("-session"),
        QStringLiteral("-title"),           QStringLiteral("-name")};
    QString single = word;
    // Qt accepts its options with one or two dashes, so "--platform" is reduced to "-platform"
    // before the lookup. A word such as "-platform=offscreen" does not match, which is right here:
    // its value is in the same word and no further word has to be skipped.
    if (single.startsWith(QStringLiteral("--"))) single.remove(0, 1);
    return options.contains(single);
}

bool isHelp(const QString& word) {
    return word == QStringLiteral("--help") || word == QStringLiteral("-h");
}

bool isVersion(const QString& word) {
    return word == QStringLiteral("--version") || word == QStringLiteral("-V");
}

// Matches the exact name, including case, and gives null when there is none. The pointer leads
// into the list from cliCommands(), so that list has to outlive its use.
const CliCommand* findCommand(const QString& name) {
    for (const CliCommand& command : cliCommands()) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

// The value of --lang wherever it stands (the last one wins); an empty text
// when the option has no value.
std::optional<QString> languageArgument(const QStringList& words) {
    // No value means the option was not given, while an empty text means it was given without a
    // value; execute() rejects the second. For "--lang en --lang=zh" the result is "zh".
    std::optional<QString> language;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words[i] == langOption)
            language = i + 1 < words.size() ? words[++i] : QString();
        else if (words[i].startsWith(langOption + QLatin1Char('=')))
            language = words[i].mid(langOption.size() + 1);
    }
    return language;
}

// Splits "--name=value" into its two halves.
std::pair<QString, std::optional<QString>> splitOption(const QString& word) {
    const qsizetype equals = word.indexOf(QLatin1Char('='));
    // Requiring the equals sign beyond position 2 leaves at least one character for the name, so
    // "--=x" stays whole. Only the first sign splits: "--title=a=b" gives "--title" and "a=b".
    // "--title=" gives an empty value, which differs from no value.
    if (word.startsWith(QStringLiteral("--")) && equals > 2)
        return {word.left(equals), word.mid(equals + 1)};
    return {word, std::nullopt};
}

// The first plain word becomes the command and later ones its positionals. A command's own options
// are known only once its name has been read, so "list --json" parses but "--json list" throws an
// unknown option; --lang, --help and --version may come earlier.
CliArguments parseArguments(const QStringList& words, const CliTexts& texts) {
    CliArguments arguments;
    const CliCommand* command = nullptr;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        // Only the first "--" is a marker. A second one is kept as a plain word, as is anything
        // after the first that begins with a dash.
        if (!optionsEnded && word == QStringLiteral("--")) {
            optionsEnded = true;
            continue;
        }
        // A lone "-" counts as a plain word, not an option.
        if (optionsEnded || !word.startsWith(QLatin1Char('-')) || word == QStringLiteral("-")) {
            if (arguments.command.isEmpty()) {
                arguments.command = word;
                command = findCommand(word);
                if (!command) throw CliUsageError(texts.unknownCommand(word));
            } else {
                arguments.positionals << word;
            }
            continue;
        }
        if (isHelp(word)) {
            // Parsing goes on after this, so a wrong option later in the line still ends in a
            // usage error instead of the help.
            arguments.help = true;
            continue;
        }
        if (isVersion(word)) {
            arguments.version = true;
            continue;
        }
        const auto [name, inlineValue] = splitOption(word);
        if (name == langOption) {
            // Skips a separate value; otherwise "zh" in "--lang zh list" would be taken for the
            // command.
            if (!inlineValue) ++i;  // read before parsing
            continue;
        }
        // A flag with a value attached, such as "--json=1", is not accepted here and goes on to
        // the checks below.
        if (command && command->flags.contains(name) && !inlineValue) {
            arguments.flags.insert(name);
            continue;
        }
        if (command && command->valueOptions.contains(name)) {
            if (inlineValue) {
                // Values are appended, so "--tag a --tag=b" keeps both in the order given.
                arguments.values[name] << *inlineValue;
            } else if (i + 1 < words.size()) {
                // The next word is taken even when it begins with a dash: "--title --json" makes
                // "--json" the title.
                arguments.values[name] << words[++i];
            } else {
                throw CliUsageError(texts.missingValue(name));
            }
            continue;
        }
        throw CliUsageError(texts.unknownOption(word));
    }
    return arguments;
}

void writeBytesTo(std::FILE* stream, std::string_view bytes) {
    // Writes by length, so the bytes need no terminating null. The flush keeps output in order
    // when stdout and stderr lead to the same place.
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

void writeTo(std::FILE* stream, const QString& text) {
    // The named array must stay alive while the view made from it is written.
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    writeBytesTo(stream, std::string_view(bytes.constData(), size_t(bytes.size())));
}

// --lang, else the language setting, else the system locale, as in the app.
QCoro::Task<QLocale> resolveLocale(AppContainer& container,
                                   const std::optional<QString>& language) {
    // An absent option compares unequal to both texts and goes on to the setting. So does an
    // unsupported value, which execute() rejects once it has a language to say so in.
    if (language == QStringLiteral("zh")) co_return QLocale(QLocale::Chinese);
    if (language == QStringLiteral("en")) co_return QLocale(QLocale::English);
    try {
        auto controller = container.read(appLanguageProvider);
        // The setting has to finish loading before the locale is read below, since that read does
        // not wait.
        co_await controller->future();
    } catch (...) {
        // An unreadable setting follows the system, as the app does.
    }
    const std::optional<QLocale> chosen = container.read(appLocaleProvider)->value();
    co_return AppStrings::resolveLocale(chosen.value_or(QLocale::system()));
}

// Before anything opens the database: an interrupted import, file moves or
// deletions are finished or undone (startup_recovery.h). Files no row refers
// to change nothing a command reads: only a command that writes sweeps them.
void recoverAtStart(const QString& lockFile, StartupSweep sweep) {
    const StartupRecoveryReport report =
        runStartupRecovery(QFileInfo(lockFile).absolutePath(), sweep);
    const QString summary = report.summary();
    // Goes to stderr so that a repair notice cannot mix with JSON or ids on stdout.
    if (!summary.isEmpty()) writeTo(stderr, summary);
}

// Takes the words by value because a coroutine can outlive its caller's temporaries. The container
// is only referenced and has to live until the task ends.
QCoro::Task<int> execute(AppContainer& container, QStringList words) {
    const std::optional<QString> language = languageArgument(words);
    QCoro::Task<QLocale> resolving = resolveLocale(container, language);
    const QLocale locale = co_await resolving;
    QLocale::setDefault(locale);
    const AppStrings strings(locale);
    const CliTexts texts(strings.isChinese());
    const auto usageError = [&](const QString& text) {
        writeTo(stderr, text);
        writeTo(stderr, texts.usageHint());
        return 2;
    };
    if (language && *language != QStringLiteral("zh") && *language != QStringLiteral("en")) {
        co_return usageError(texts.badLanguage(*language));
    }

    CliArguments arguments;
    try {
        arguments = parseArguments(words, texts);
    } catch (const CliUsageError& error) {
        co_return usageError(error.text());
    }
    // Comes before the command and count checks, so both "--help" alone and "show --help" print
    // the help.
    if (arguments.help) {
        writeTo(stdout, texts.help());
        co_return 0;
    }
    if (arguments.version) {
        writeTo(stdout, QStringLiteral("velmora ") + QCoreApplication::applicationVersion());
        co_return 0;
    }
    // Unknown names were already rejected while parsing, so null here means that no command word
    // was given, as with "--lang en" alone.
    const CliCommand* command = findCommand(arguments.command);
    if (!command) {
        writeTo(stderr, texts.usageHint());
        co_return 2;
    }
    // The command word itself is not counted: "export-entry 7 out" has two arguments.
    const int count = int(arguments.positionals.size());
    if (count < command->minArguments || count > command->maxArguments) {
        co_return usageError(texts.wrongArgumentCount(command->name));
    }

    // Declared outside the try block so that the lock is held until the command has finished or
    // failed.
    std::optional<DataFolderLock> lock;
    try {
        // The test sees the parsed arguments, so one command can count as writing with a flag and
        // as reading without it. A command without this test counts as reading.
        if (command->writes && command->writes(arguments)) {
            lock.emplace(DataFolderLock::dataFolderPath());
            if (!lock->tryLock()) {
                writeTo(stderr, lock->heldByAnother() ? texts.dataFolderBusy()
                                                      : texts.dataFolderNotWritable());
                co_return 1;
            }
            recoverAtStart(lock->filePath(), StartupSweep::unreferencedFiles);
        } else {
            // A reading command repairs only while nobody else holds the
            // folder; the holder has repaired at its own start.
            std::optional<DataFolderLock> probe;
            try {
                probe.emplace(DataFolderLock::dataFolderPath());
            } catch (const std::exception&) {
                // No data folder to repair; the command says what it needs.
            }
            // The probe ends with this block and frees the lock before the command runs, so a long
            // read does not keep others from writing. A failed attempt is no error for a reader.
            if (probe && probe->tryLock()) recoverAtStart(probe->filePath(), StartupSweep::none);
        }
        CliContext context{container,
                           arguments,
                           strings,
                           texts,
                           [](const QString& text) { writeTo(stdout, text); },
                           [](std::string_view bytes) { writeBytesTo(stdout, bytes); }};
        QCoro::Task<void> running = command->run(context);
        co_await std::move(running);
    } catch (const CliUsageError& error) {
        // Commands may throw usage errors of their own, and these get the hint and status 2 just
        // as parsing errors do.
        co_return usageError(error.text());
    } catch (const CliFailure& failure) {
        writeTo(stderr, failure.text());
        co_return 1;
    } catch (const std::exception& error) {
        writeTo(stderr, QString::fromStdString(error.what()));
        co_return 1;
    }
    co_return 0;
}

QCoro::Task<void> executeAndExit(AppContainer& container, QStringList words) {
    QCoro::Task<int> running = execute(container, std::move(words));
    const int status = co_await std::move(running);
    QCoreApplication::exit(status);
}

}  // namespace

// Expects the words without the program's name and lets the first decisive one settle the matter.
// "-platform offscreen list" skips two words and finds a command; "lst" also counts as one unless
// a file of that name exists.
bool isCommandLineInvocation(const QStringList& arguments) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        if (isHelp(word) || isVersion(word)) return true;
        if (word == langOption || isQtValueOption(word)) {
            ++i;
            continue;
        }
        if (word.startsWith(QLatin1Char('-'))) continue;
        // Tested before the file check, so a file called "list" in the current folder does not
        // hide the command.
        if (findCommand(word)) return true;
        // What a launcher hands over: a file or an address.
        if (word.contains(QLatin1Char('/')) || word.contains(QStringLiteral("://")) ||
            QFileInfo::exists(word)) {
            return false;
        }
        return true;  // an unknown word: told so, with the usage
    }
    // Reached with no words, or with only options that decide nothing: the window opens.
    return false;
}

int runCommandLine(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    QCoreApplication::setOrganizationName(QStringLiteral("velmora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    PlatformServices::registerDefaults();
    // Set after the defaults so that this one stands; without a window there is nothing to pick
    // files in.
    PlatformServices::setFilePicker(std::make_shared<UnavailableFilePickerService>());

    AppContainer container;
    // Kept outside the timer's callback, which returns as soon as the work first suspends, so the
    // task lives until the event loop has ended.
    std::optional<QCoro::Task<void>> running;
    QStringList words = QCoreApplication::arguments();
    if (!words.isEmpty()) words.removeFirst();
    // Inside the event loop, so exit() reaches it even when the command ends at once.
    QTimer::singleShot(0, &application, [&] { running.emplace(executeAndExit(container, words)); });
    const int status = QCoreApplication::exec();
    // The database's worker stops before the application object goes.
    container.dispose();
    return status;
}

}  // namespace velmora::cli
