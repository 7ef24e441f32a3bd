/*
 * Gives each migration test a private folder and the helpers to fill, read and compare it. A test
 * starts on the computer "here"; useComputer points the documents folder at another one while the
 * temporary folder stays the same, so backups remain in reach after the change. snapshot flattens
 * a folder into a map, so two states of a folder compare with one ==. SetUp must have run before
 * path or anything built on it is used, since they start from m_root.
 */
#pragma once

#include "core/data/diary_database.h"
#include "core/domain/diary_entry.h"
#include "core/migration/import_swap.h"
#include "core/platform/platform_services.h"

#include "fake_platform_services.h"
#include "test_support.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace velmora::test {

// Makes the parent folders first, because QFile::open does not. The path comes back so that a call
// can initialise a variable; the file is closed by then.
inline QString writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    return path;
}

// The marker keeps a file that cannot be opened from comparing equal to an empty one.
inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file below folder (links by their target), relative path to bytes.
inline QMap<QString, QByteArray> snapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    const QDir base(folder);
    std::function<void(const QString&)> walk = [&](const QString& path) {
        const QFileInfo info(path);
        // Links are tested first because isDir follows them: a link to a parent folder would
        // otherwise be walked without end.
        if (info.isSymLink()) {
            files.insert(base.relativeFilePath(path), "-> " + info.symLinkTarget().toUtf8());
        } else if (info.isDir()) {
            // System also lists broken links. A folder that is empty leaves no entry in the map.
            for (const QFileInfo& child : QDir(path).entryInfoList(
                     QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
                walk(child.filePath());
            }
        } else {
            files.insert(base.relativeFilePath(path), readBytes(path));
        }
    };
    walk(folder);
    return files;
}

inline std::string utf8(const QString& text) {
    return text.toStdString();
}

// Text instead of a rethrow lets a test compare the outcome with one EXPECT_EQ. Exceptions not
// derived from std::exception pass through.
template <class Fn>
std::string failureText(Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no failure";
}

// Each test has a folder of its own (tests of one run may share a process),
// with two "computers": documents folders that the platform service points
// at in turn, and a temporary folder for the backups.
class MigrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // A slash in a parameterised test's name would nest folders, so "Copies/0" becomes
        // "Copies.0".
        m_root = QDir(homePath())
                     .filePath(QString::fromUtf8(info->test_suite_name()) + u'.' +
                               QString::fromUtf8(info->name()).replace(u'/', u'.'));
        QDir(m_root).removeRecursively();
        // Also creates m_root, the parent of the temporary folder.
        QDir().mkpath(temporary());
        useComputer("here");
    }
    void TearDown() override {
        // An import's old data may still be going.
        waitForImportLeftovers();
        // The services are global to the process; the fake would go on naming a folder that the
        // next line removes.
        PlatformServices::registerDefaults();
        QDir(m_root).removeRecursively();
    }

    QString path(const QString& relative) const { return m_root + u'/' + relative; }
    QString temporary() const { return path(QStringLiteral("tmp")); }
    QString documents(const QString& computer) const {
        return path(computer + QStringLiteral("/Documents"));
    }
    QString dataRoot() const { return m_documents + QStringLiteral("/velmora"); }

    void useComputer(const QString& computer) {
        m_documents = documents(computer);
        PlatformServices::setDirectories(
            std::make_shared<FakeDirectoryService>(m_documents, temporary()));
    }

    QStringList backups() const {
        return QDir(temporary()).entryList({QStringLiteral("velmora_backup_*")}, QDir::AllEntries);
    }

private:
    QString m_root;
    QString m_documents;
};

}  // namespace velmora::test
