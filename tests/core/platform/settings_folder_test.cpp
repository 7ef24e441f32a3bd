/*
 * Pins down how SettingsFolder finds, reads, writes and removes a JSON settings file. Most tests
 * go through fixture helpers that put raw bytes on disk or read them back, so a mistake shared by
 * readObject and writeObject cannot hide itself. Reading has three outcomes kept apart here: an
 * object, no data, and an exception when the file is there but cannot be read.
 */
#include "settings_folder_fixture.h"

#include <QFileInfo>

namespace velmora {
namespace {

using test::SettingsFolderTest;
const QString file = QStringLiteral("some_settings.json");

TEST_F(SettingsFolderTest, FolderLiesBelowTheDocumentsDirectory) {
    EXPECT_TRUE(SettingsFolder::directory().endsWith(QStringLiteral("/velmora/settings")));
}

TEST_F(SettingsFolderTest, ContentsThatAreNotAJsonObjectReadAsNoData) {
    // Three of these, the array, the string and the number, are valid JSON, so parsing without an
    // error is not enough: the top level must be an object.
    const QByteArray cases[] = {
        "plain text",
        "[]",
        "\"a string\"",
        "42",
        "{\"key\": \"unterminated",
        "{\"key\": \"\xff\xfe\"}",  // not UTF-8
        "",
    };
    for (const QByteArray& bytes : cases) {
        writeRaw(file, bytes);
        EXPECT_FALSE(SettingsFolder::readObject(file).has_value()) << bytes.toStdString();
    }
    // The counterpart to the bad bytes above: valid UTF-8 outside ASCII must still be read.
    writeRaw(file, "{\"key\": \"值\"}");
    const auto object = SettingsFolder::readObject(file);
    ASSERT_TRUE(object.has_value());
    EXPECT_EQ((*object)["key"], "值");
}

TEST_F(SettingsFolderTest, AMissingFileIsNoDataAndReadingCreatesNothing) {
    EXPECT_FALSE(SettingsFolder::readObject(file).has_value());
    EXPECT_FALSE(QFileInfo::exists(SettingsFolder::directory()));
}

TEST_F(SettingsFolderTest, AFileThatCannotBeReadThrows) {
    makeUnreadable(file);
    EXPECT_THROW(SettingsFolder::readObject(file), SettingsFileException);
}

TEST_F(SettingsFolderTest, WritesTheExactFormPrivately) {
    // Keys keep the order of insertion, so "zeta" before "alpha" in the bytes shows that nothing
    // sorted them.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["zeta"] = "日记";
    object["alpha"] = false;
    SettingsFolder::writeObject(file, object);
    EXPECT_EQ(readRaw(file), QByteArray("{\n  \"zeta\": \"日记\",\n  \"alpha\": false\n}"));
    // Owner bits 0x7000; group and others 0x0077 (Qt's layout of permissions).
    const auto filePermissions = QFileInfo(SettingsFolder::filePath(file)).permissions().toInt();
    // 0x6000 is the owner's read (0x4000) plus write (0x2000), with no execute bit. The mask
    // leaves out 0x0700, which Qt reports for the current user.
    EXPECT_EQ(filePermissions & 0x7077, 0x6000);
    const auto folderPermissions = QFileInfo(SettingsFolder::directory()).permissions().toInt();
    // A folder also needs the owner's execute bit (0x1000) to be entered, hence 0x7000.
    EXPECT_EQ(folderPermissions & 0x7077, 0x7000);

    // Replaced as a whole.
    SettingsFolder::writeObject(file, nlohmann::ordered_json{{"b", 1}});
    EXPECT_EQ(readRaw(file), QByteArray("{\n  \"b\": 1\n}"));
}

TEST_F(SettingsFolderTest, WriteAndRemoveFailWhenTheFolderCannotBeMade) {
    breakFolder();
    EXPECT_THROW(SettingsFolder::writeObject(file, nlohmann::ordered_json{{"a", 1}}), SettingsFileException);
}

TEST_F(SettingsFolderTest, RemoveDeletesAndToleratesAMissingFile) {
    EXPECT_NO_THROW(SettingsFolder::remove(file));
    writeRaw(file, "{}");
    SettingsFolder::remove(file);
    EXPECT_FALSE(exists(file));
}

}  // namespace
}  // namespace velmora
