#pragma once

#include <QString>

#include <optional>

namespace velmora {

// The folder that holds the running program's executable file (never the
// working directory, which may lie inside any other project).
QString runningExecutableFolder();

// Walks up from start to the first folder whose top CMakeLists.txt declares
// this project (project(velmora ...)) and which holds requiredSubfolder. Any
// other project on the way, however alike in layout, is passed over.
std::optional<QString> findBuildProjectRoot(const QString& start, const QString& requiredSubfolder);

// True when the CMake text declares this project.
bool declaresVelmoraProject(const QString& cmakeText);

}  // namespace velmora
