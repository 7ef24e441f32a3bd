#include "core/identity/build_project_root.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace velmora {

QString runningExecutableFolder() {
    if (!QCoreApplication::instance()) return {};
    // The canonical path, so a link to the program in another folder still
    // leads back to its own build tree.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    return program.isEmpty() ? QString() : QFileInfo(program).absolutePath();
}

bool declaresVelmoraProject(const QString& cmakeText) {
    // CMake command names ignore case; a commented-out line declares nothing.
    static const QRegularExpression declaration(
        QStringLiteral(R"((^|\n)[ \t]*project[ \t]*\([ \t\r\n]*velmora([ \t\r\n)]))"),
        QRegularExpression::CaseInsensitiveOption);
    return declaration.match(cmakeText).hasMatch();
}

namespace {

bool isVelmoraProject(const QDir& dir) {
    QFile manifest(dir.filePath(QStringLiteral("CMakeLists.txt")));
    if (!manifest.open(QIODevice::ReadOnly)) return false;
    // The declaration sits near the top; a huge file is not ours.
    return declaresVelmoraProject(QString::fromUtf8(manifest.read(64 * 1024)));
}

}  // namespace

std::optional<QString> findBuildProjectRoot(const QString& start,
                                            const QString& requiredSubfolder) {
    if (start.isEmpty()) return std::nullopt;
    QDir dir(QFileInfo(start).absoluteFilePath());
    while (true) {
        if (QFileInfo(dir.filePath(requiredSubfolder)).isDir() && isVelmoraProject(dir)) {
            return dir.absolutePath();
        }
        if (!dir.cdUp()) return std::nullopt;
    }
}

}  // namespace velmora
