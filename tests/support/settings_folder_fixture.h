#pragma once

#include "core/platform/settings_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace velmora::test {

// Every test starts without a settings folder, whatever ran before it in the
// same process.
class SettingsFolderTest : public ::testing::Test {
protected:
    void SetUp() override { QDir(SettingsFolder::directory()).removeRecursively(); }
    void TearDown() override { unbreakFolder(); }

    static void writeRaw(const QString& fileName, const QByteArray& bytes) {
        QDir().mkpath(SettingsFolder::directory());
        QFile file(SettingsFolder::filePath(fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static QByteArray readRaw(const QString& fileName) {
        QFile file(SettingsFolder::filePath(fileName));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static bool exists(const QString& fileName) { return QFileInfo::exists(SettingsFolder::filePath(fileName)); }

    // The tests run as root, so permissions cannot make a write fail: a
    // regular file where the folder belongs can.
    static void breakFolder() {
        QDir(SettingsFolder::directory()).removeRecursively();
        QDir().mkpath(QFileInfo(SettingsFolder::directory()).path());
        QFile file(SettingsFolder::directory());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    static void unbreakFolder() {
        if (QFileInfo(SettingsFolder::directory()).isFile()) QFile::remove(SettingsFolder::directory());
    }

    // A file that exists but cannot be read: a folder in its place.
    static void makeUnreadable(const QString& fileName) {
        QDir().mkpath(SettingsFolder::filePath(fileName));
    }
};

}  // namespace velmora::test
