#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

namespace velmora::test {

// What one run of the real program gave.
struct ProgramRun {
    int status = -1;
    QString out;
    QString err;
};

// The velmora program built in this tree.
QString programPath();

// The test's environment (its private HOME) with a few variables added.
QProcessEnvironment programEnvironment(const QStringList& extra = {});

// Runs the program to its end while this process's event loop keeps turning
// (so a fake server in the test can answer it).
ProgramRun runProgram(const QStringList& arguments, const QStringList& extraEnvironment = {});

// The same with another copy of the program.
ProgramRun runProgramFile(const QString& program, const QStringList& arguments,
                          const QStringList& extraEnvironment = {});

// The variables that give a run a HOME of its own, with its configuration,
// data and cache folders below it.
QStringList homeEnvironment(const QString& home);

// Runs the program in English with that HOME, plus a few variables.
ProgramRun runInHome(const QString& home, const QStringList& arguments,
                     const QStringList& extraEnvironment = {});

// Starts the app's window offscreen and leaves it running.
std::unique_ptr<QProcess> startApp();

}  // namespace velmora::test
