#pragma once

#include "core/platform/platform_services.h"

#include <QDir>
#include <QQueue>

#include <stdexcept>

namespace velmora::test {

// Documents in a folder of the test's choosing; can be made to fail.
class FakeDirectoryService : public DirectoryService {
public:
    explicit FakeDirectoryService(QString documents, QString temporary = QDir::tempPath())
        : m_documents(std::move(documents)), m_temporary(std::move(temporary)) {}
    QString documentsDirectory() override {
        // The check comes before mkpath, so a set failure also leaves the folder uncreated;
        // temporaryDirectory() ignores it.
        if (failure) throw std::runtime_error(failure->toStdString());
        QDir().mkpath(m_documents);
        return m_documents;
    }
    QString temporaryDirectory() override { return m_temporary; }
    std::optional<QString> failure;

private:
    QString m_documents;
    QString m_temporary;
};

// Answers the dialogs from queues; an empty queue means the user cancelled.
class FakeFilePicker : public FilePickerService {
public:
    QQueue<QStringList> imageAnswers;
    QQueue<QStringList> fileAnswers;
    QQueue<std::optional<QString>> directoryAnswers;
    QStringList directoryTitles;
    QStringList askedExtensions;

    QCoro::Task<QStringList> pickImageFiles() override {
        co_return imageAnswers.isEmpty() ? QStringList() : imageAnswers.dequeue();
    }
    QCoro::Task<QStringList> pickFileWithExtensions(QStringList extensions) override {
        // Each call overwrites this, so it holds the last request only, while directoryTitles
        // gathers every title.
        askedExtensions = extensions;
        co_return fileAnswers.isEmpty() ? QStringList() : fileAnswers.dequeue();
    }
    QCoro::Task<std::optional<QString>> pickDirectory(QString title) override {
        directoryTitles << title;
        co_return directoryAnswers.isEmpty() ? std::nullopt : directoryAnswers.dequeue();
    }
};

// Predictable ids: 00000000-0000-4000-8000-000000000001, ...002, ...
class SequentialUuidGenerator : public UuidGenerator {
public:
    QString v4() override {
        // The number is raised before use and padded to 12 digits; each generator counts on its
        // own from 1.
        return QStringLiteral("00000000-0000-4000-8000-%1").arg(++m_count, 12, 10, QLatin1Char('0'));
    }

private:
    int m_count = 0;
};

}  // namespace velmora::test
