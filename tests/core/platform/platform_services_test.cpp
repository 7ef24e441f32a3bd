/*
 * Checks the default directory and UUID services, then that a fake put into the global registry is
 * the one callers reach.
 */
#include "core/platform/platform_services.h"
#include "fake_platform_services.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include "test_support.h"

using namespace velmora;

// The second call must give the same path, so the folder does not change between calls.
TEST(PlatformServices, DocumentsFolderIsInThePrivateHomeAndExists) {
    QtDirectoryService directories;
    const QString documents = directories.documentsDirectory();
    EXPECT_TRUE(documents.startsWith(test::homePath())) << documents.toStdString();
    EXPECT_TRUE(QDir(documents).exists());
    EXPECT_EQ(documents, directories.documentsDirectory());
}

TEST(PlatformServices, UuidsAreCanonicalLowerCaseVersionFour) {
    RandomUuidGenerator generator;
    // The fixed 4 is the UUID version; 8, 9, a or b opens the fourth group because the variant's
    // top bits are 10.
    const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString id = generator.v4();
        EXPECT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    // A set drops repeats, so a single duplicate would leave 199.
    EXPECT_EQ(seen.size(), 200);
}

TEST(PlatformServices, FakesStandInForTheRegisteredServices) {
    auto picker = std::make_shared<test::FakeFilePicker>();
    // One answer is queued for two picks: the first takes it, and the second finds none and reads
    // as cancelled.
    picker->directoryAnswers.enqueue(QStringLiteral("/tmp/out"));
    PlatformServices::setFilePicker(picker);
    EXPECT_EQ(test::await(PlatformServices::filePicker().pickDirectory(QStringLiteral("Select"))),
              std::optional<QString>(QStringLiteral("/tmp/out")));
    // Cancelled: nothing.
    EXPECT_EQ(test::await(PlatformServices::filePicker().pickDirectory(QStringLiteral("Select"))),
              std::nullopt);
    EXPECT_TRUE(test::await(PlatformServices::filePicker().pickImageFiles()).isEmpty());
    // The registry outlives the test, so the fake has to be taken out again.
    PlatformServices::registerDefaults();
}
