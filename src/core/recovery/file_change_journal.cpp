/*
 * Stores each pending file change as a small JSON file in one folder and reads it back for the
 * start-up repair. write() must finish before the files are touched, and its returned path is what
 * remove() takes once the change is settled. After an interruption, recordFiles() lists what is
 * left and read() turns each file back into a record, or into nothing if any required part is
 * unusable.
 */
#include "core/recovery/file_change_journal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace velmora {
namespace {

std::string utf8(const QString& text) {
    return text.toStdString();
}

// A value that is not a string becomes empty text instead of throwing, so read() can reject a bad
// kind or path with its ordinary checks.
QString text(const nlohmann::json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

}  // namespace

QString FileChangeJournal::folder(const QString& root) {
    return QDir::cleanPath(root + u"/pending_file_changes"_s);
}

QString FileChangeJournal::write(const QString& root, const FileChangeRecord& record) {
    const QString dir = folder(root);
    if (!QDir().mkpath(dir)) {
        throw std::runtime_error(utf8(u"Cannot create the folder "_s + dir));
    }
    nlohmann::json files = nlohmann::json::array();
    for (const MediaFileMove& move : record.files) {
        files.push_back({{"from", utf8(move.before.path)}, {"to", utf8(move.after.path)}});
    }
    // The kind names must match those read() compares with, since it rejects any other.
    const nlohmann::json json = {
        {"kind", record.kind == FileChangeRecord::Kind::move ? "move" : "deletion"},
        {"entry", utf8(record.entryId)},
        {"files", std::move(files)}};
    // Names sort by time, so repairs follow the order of the changes.
    const QString name =
        QString::number(QDateTime::currentMSecsSinceEpoch()).rightJustified(15, '0') + u'-' +
        QUuid::createUuid().toString(QUuid::WithoutBraces) + u".json"_s;
    // Padding makes text order equal number order: 1700000000000 becomes 001700000000000. The UUID
    // keeps records of the same millisecond apart, in no particular order.
    const QString path = dir + u'/' + name;
    QSaveFile file(path);
    const QByteArray bytes = QByteArray::fromStdString(json.dump());
    // QSaveFile writes to a temporary file and commit() renames it into place, so a failure or
    // stop before that leaves no partial record under this name.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw std::runtime_error(utf8(u"Cannot write "_s + path + u": "_s + file.errorString()));
    }
    return path;
}

void FileChangeJournal::remove(const QString& recordFile) {
    QFile::remove(recordFile);
}

// A missing folder gives an empty list, so nothing has to be created before the first change.
QStringList FileChangeJournal::recordFiles(const QString& root) {
    QStringList files;
    const QDir dir(folder(root));
    for (const QString& name : dir.entryList({u"*.json"_s}, QDir::Files, QDir::Name)) {
        files << dir.filePath(name);
    }
    return files;
}

// runStartupRecovery() deletes a file that gives nothing here, so tightening these checks also
// widens what it discards.
std::optional<FileChangeRecord> FileChangeJournal::read(const QString& recordFile) {
    QFile file(recordFile);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    // With exceptions turned off, broken or truncated text yields a discarded value, which
    // is_object() then refuses.
    const auto json = nlohmann::json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
    if (!json.is_object()) return std::nullopt;
    FileChangeRecord record;
    const auto kind = json.find("kind");
    const auto entry = json.find("entry");
    const auto files = json.find("files");
    if (kind == json.end() || entry == json.end() || files == json.end() || !files->is_array()) {
        return std::nullopt;
    }
    const QString kindName = text(*kind);
    if (kindName == u"move"_s) {
        record.kind = FileChangeRecord::Kind::move;
    } else if (kindName == u"deletion"_s) {
        record.kind = FileChangeRecord::Kind::deletion;
    } else {
        return std::nullopt;
    }
    record.entryId = text(*entry);
    for (const auto& item : *files) {
        // One bad item rejects the whole record, so a repair never works from part of its moves.
        // The keys are checked first because operator[] on a const object must not be given a
        // missing one.
        if (!item.is_object() || !item.contains("from") || !item.contains("to"))
            return std::nullopt;
        MediaFileMove move;
        move.before.path = text(item["from"]);
        move.after.path = text(item["to"]);
        if (move.before.path.isEmpty() || move.after.path.isEmpty()) return std::nullopt;
        record.files << move;
    }
    return record;
}

}  // namespace velmora
