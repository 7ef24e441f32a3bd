#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

namespace velmora {

// A settings file or folder the program could not read, write or delete.
class SettingsFileException : public std::runtime_error {
public:
    explicit SettingsFileException(const QString& message);
};

// The folder <documents>/velmora/settings that holds every preference file.
// The documents folder is asked for anew on every call; reads never create
// anything. Files are private to the user (folder 0700, files 0600): one holds
// an API key, another a passcode hash.
class SettingsFolder {
public:
    static QString directory();
    static QString filePath(const QString& fileName);

    // The file's JSON object; nothing when the file is missing, is not UTF-8,
    // is not JSON or its top level is not an object. Throws
    // SettingsFileException when the file exists but cannot be read.
    static std::optional<nlohmann::ordered_json> readObject(const QString& fileName);

    // Replaces the file atomically with the object in its written form: two
    // blanks of indentation, members in insertion order, no line break at the
    // end. Creates the folder first. Throws SettingsFileException.
    static void writeObject(const QString& fileName, const nlohmann::ordered_json& object);
    static void writeBytes(const QString& fileName, const QByteArray& bytes);

    // Deletes the file if it exists. Throws SettingsFileException.
    static void remove(const QString& fileName);

    // Creates the folder (and missing parents) and gives its path.
    static QString ensureDirectory();

    // The written form of an object, as writeObject stores it.
    static QByteArray encode(const nlohmann::ordered_json& object);
};

}  // namespace velmora
