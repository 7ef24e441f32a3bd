/*
 * Runs the built program as a child process and collects its exit status and output. runInHome
 * adds the language option and the HOME variables and goes through runProgram to runProgramFile,
 * which prepares the environment, starts the process and waits for it. startApp uses the same
 * environment but returns while the program is still running.
 */
#include "program_runner.h"

#include "test_support.h"

namespace velmora::test {

QString programPath() {
    return QStringLiteral(VELMORA_PROGRAM);
}

QProcessEnvironment programEnvironment(const QStringList& extra) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The commands' language comes from --lang or the settings in these tests.
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // LANGUAGE and LC_ALL take precedence over LANG, so a value inherited from the machine would
    // defeat the one set above.
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.remove(QStringLiteral("LC_ALL"));
    environment.remove(QStringLiteral("DIARY_AI_API_KEY"));
    environment.remove(QStringLiteral("DASHSCOPE_API_KEY"));
    for (const QString& pair : extra) {
        // Splits at the first equals sign, so a value may hold more of them: A=b=c sets A to b=c.
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        environment.insert(pair.left(equals), pair.mid(equals + 1));
    }
    return environment;
}

ProgramRun runProgram(const QStringList& arguments, const QStringList& extraEnvironment) {
    return runProgramFile(programPath(), arguments, extraEnvironment);
}

QStringList homeEnvironment(const QString& home) {
    return {QStringLiteral("HOME=") + home, QStringLiteral("XDG_CONFIG_HOME=") + home + "/.config",
            QStringLiteral("XDG_DATA_HOME=") + home + "/.local/share",
            QStringLiteral("XDG_CACHE_HOME=") + home + "/.cache"};
}

ProgramRun runInHome(const QString& home, const QStringList& arguments,
                     const QStringList& extraEnvironment) {
    return runProgram(QStringList{QStringLiteral("--lang"), QStringLiteral("en")} + arguments,
                      homeEnvironment(home) + extraEnvironment);
}

ProgramRun runProgramFile(const QString& program, const QStringList& arguments,
                          const QStringList& extraEnvironment) {
    QProcess process;
    process.setProcessEnvironment(programEnvironment(extraEnvironment));
    process.start(program, arguments);
    ProgramRun run;
    // A run that takes longer than a minute is killed and keeps the status -1 it started with.
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, 60000)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("the program did not finish");
        return run;
    }
    // A crash or a signal has no exit code of its own, so it is reported as -1.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

std::unique_ptr<QProcess> startApp() {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(programEnvironment());
    // The app's error output goes straight to the test's own, where it can be read while the app
    // runs.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(programPath(), {});
    return process;
}

}  // namespace velmora::test
