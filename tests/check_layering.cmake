# Fails when a source of a layer includes a header of a layer above it, or when
# the windowless core includes QtWidgets or QtMultimedia.
set(widgets "QtWidgets|QtMultimedia|QWidget|QApplication|QLabel|QDialog|QFileDialog|QMediaPlayer|QVideoWidget|QAudioOutput|QBoxLayout|QVBoxLayout|QHBoxLayout|QPushButton|QScrollArea|QLineEdit")
set(core_forbidden "#include [<\"](cli|kit|ui|program)/" "#include <(${widgets})[/>.]")
# The command line runs without a display: the core alone, no widget layer, and
# none of the core's parts that load Qt Gui or Qt Positioning.
set(core_desktop "core/(location|media_capture)/|core/identity/(app_icon|build_icon|[a-z_]*build_identity)")
set(cli_forbidden "#include [<\"](kit|ui|program)/" "#include <(${widgets})[/>.]"
  "#include [<\"](${core_desktop})" "#include <(QtGui|QtPositioning|QImage|QPainter|QPixmap|QColor|QGeo)")
# The kit knows nothing of the diary: no records, data or controllers.
set(kit_forbidden "#include [<\"](cli|ui|program)/" "#include [<\"]core/(domain|data|controllers)/"
  "#include <(QtMultimedia|QMediaPlayer|QVideoWidget|QAudioOutput)[/>.]")
set(ui_forbidden "#include [<\"](cli|program)/")

set(failures "")
foreach(layer core cli kit ui)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^#include")
    foreach(line ${lines})
      foreach(pattern ${${layer}_forbidden})
        if(line MATCHES "${pattern}")
          string(APPEND failures "${source}: ${line}\n")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "Includes that reach up a layer:\n${failures}")
endif()
message(STATUS "Every layer includes only what lies below it.")
