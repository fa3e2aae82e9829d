# Fails when anything under core/ or scrcpy/ includes a Qt or ui/ header:
# those layers stay free of the user interface.
file(GLOB_RECURSE sources
  ${SOURCE_ROOT}/core/*.h ${SOURCE_ROOT}/core/*.cpp ${SOURCE_ROOT}/core/*.c
  ${SOURCE_ROOT}/scrcpy/*.h ${SOURCE_ROOT}/scrcpy/*.cpp)
set(offenders "")
foreach(source IN LISTS sources)
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]|qt|ui/|state/|shell/|pages/|dialogs/|components/|theme/)")
  if(includes)
    list(APPEND offenders "${source}: ${includes}")
  endif()
endforeach()
if(offenders)
  list(JOIN offenders "\n" text)
  message(FATAL_ERROR "core/ and scrcpy/ must not include Qt or ui headers:\n${text}")
endif()

# Inside the user interface includes run downwards only: pages and the shell
# may use anything below them; dialogs never reach into a page or the shell;
# shared components use only the state, the theme and each other; the state
# and the theme use no view of ours.
set(ui_rules
  "dialogs=(pages|shell)/"
  "components=(pages|shell|dialogs)/"
  "state=(pages|shell|dialogs|components)/"
  "theme=(pages|shell|dialogs|components|state)/")
foreach(rule IN LISTS ui_rules)
  string(REGEX REPLACE "=.*" "" folder "${rule}")
  string(REGEX REPLACE "^[^=]*=" "" forbidden "${rule}")
  file(GLOB_RECURSE ui_sources ${SOURCE_ROOT}/ui/src/${folder}/*.h ${SOURCE_ROOT}/ui/src/${folder}/*.cpp)
  foreach(source IN LISTS ui_sources)
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"${forbidden}")
    if(includes)
      list(APPEND offenders "${source}: ${includes}")
    endif()
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n" text)
  message(FATAL_ERROR "ui/src/ includes must not run from a lower folder to a higher one:\n${text}")
endif()
