#include "program_runner.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace velmora;

namespace {

// A copy of the program alone in a folder: it still finds the command line and
// the core (through its run path) but not the window's library, which it looks
// for from its own folder.
class ProgramWithoutWindowLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(QFile::copy(test::programPath(), m_program)) << m_program.toStdString();
    }

    test::ProgramRun run(const QStringList& arguments) {
        return test::runProgramFile(m_program, arguments);
    }

    QTemporaryDir m_folder;
    const QString m_program = m_folder.filePath(QStringLiteral("velmora"));
};

struct CommandCase {
    QStringList arguments;
    QString output;
};

}  // namespace

TEST_F(ProgramWithoutWindowLibrary, RunsEveryKindOfCommand) {
    const QList<CommandCase> cases = {
        {{QStringLiteral("--version")}, QStringLiteral("velmora ")},
        {{QStringLiteral("--help"), QStringLiteral("--lang"), QStringLiteral("en")},
         QStringLiteral("Usage: velmora")},
        {{QStringLiteral("add"), QStringLiteral("--title"), QStringLiteral("Quiet morning")}, {}},
        {{QStringLiteral("list"), QStringLiteral("--json")}, QStringLiteral("[\n  {")},
    };
    for (const CommandCase& command : cases) {
        const test::ProgramRun result = run(command.arguments);
        EXPECT_EQ(result.status, 0)
            << command.arguments.join(u' ').toStdString() << ": " << result.err.toStdString();
        EXPECT_TRUE(result.out.startsWith(command.output))
            << command.arguments.join(u' ').toStdString() << ": " << result.out.toStdString();
    }
}

TEST_F(ProgramWithoutWindowLibrary, SaysWhyTheWindowCannotOpenAndLeavesTheDiaryFree) {
    const test::ProgramRun window = run({});
    EXPECT_EQ(window.status, 1);
    EXPECT_TRUE(window.err.startsWith(QStringLiteral("velmora: cannot open the window")))
        << window.err.toStdString();
    // Each place it looked, with the loader's reason.
    EXPECT_TRUE(window.err.contains(m_folder.filePath(QStringLiteral("libvelmora_program.so")) +
                                    QStringLiteral(": no such file")))
        << window.err.toStdString();
    EXPECT_TRUE(window.out.isEmpty()) << window.out.toStdString();

    // It never claimed the data folder: a writing command runs at once.
    const test::ProgramRun add =
        run({QStringLiteral("add"), QStringLiteral("--title"), QStringLiteral("After")});
    EXPECT_EQ(add.status, 0) << add.err.toStdString();
}
