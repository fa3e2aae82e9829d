# Fails when anything under core/ or scrcpy/ includes a Qt or ui/ header:
# those layers stay free of the user interface.
file(GLOB_RECURSE sources
  ${SOURCE_ROOT}/core/*.h ${SOURCE_ROOT}/core/*.cpp ${SOURCE_ROOT}/core/*.c
  ${SOURCE_ROOT}/scrcpy/*.h ${SOURCE_ROOT}/scrcpy/*.cpp)
set(offenders "")
foreach(source IN LISTS sources)
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]|qt|ui/|app_state|shell/|pages/|dialogs/|components/|theme/)")
  if(includes)
    list(APPEND offenders "${source}: ${includes}")
  endif()
endforeach()
if(offenders)
  list(JOIN offenders "\n" text)
  message(FATAL_ERROR "core/ and scrcpy/ must not include Qt or ui headers:\n${text}")
endif()
