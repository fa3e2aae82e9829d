# Installs the build into PREFIX and checks that a desktop launcher finds the
# program: the executable, its charts module, a desktop entry that starts it,
# and its icon.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

file(GLOB charts_module "${PREFIX}/lib*/tarvintel/libtarvintel_perf_charts.so")
if(NOT charts_module)
  message(FATAL_ERROR "not installed: the charts module under lib*/tarvintel")
endif()
foreach(installed bin/tarvintel share/applications/tarvintel.desktop share/icons/hicolor/scalable/apps/tarvintel.svg)
  if(NOT EXISTS "${PREFIX}/${installed}")
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()

file(STRINGS "${PREFIX}/share/applications/tarvintel.desktop" entry)
foreach(line "[Desktop Entry]" "Type=Application" "Exec=tarvintel" "Icon=tarvintel")
  list(FIND entry "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks the line ${line}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
