# Fails the build when an include runs against the layering. Each rule names
# the folders whose files it reads and the include paths they must not use;
# the failure lists every offending file with its include lines.
set(failures "")

# find_includes(RULE PATTERN FILES...): appends "RULE" and each file of FILES
# with an include matching PATTERN (a regex of the quoted or bracketed path).
function(find_includes rule pattern)
  set(found "")
  foreach(source IN LISTS ARGN)
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]${pattern}")
    if(includes)
      file(RELATIVE_PATH name ${SOURCE_ROOT} ${source})
      list(JOIN includes " " includes)
      string(APPEND found "\n  ${name}: ${includes}")
    endif()
  endforeach()
  if(found)
    set(failures "${failures}\n${rule}:${found}" PARENT_SCOPE)
  endif()
endfunction()

function(sources_under out)
  set(globs "")
  foreach(folder IN LISTS ARGN)
    list(APPEND globs ${SOURCE_ROOT}/${folder}/*.h ${SOURCE_ROOT}/${folder}/*.cpp ${SOURCE_ROOT}/${folder}/*.c)
  endforeach()
  file(GLOB_RECURSE found ${globs})
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# An include names its file from the library's include root: a path that
# climbs out of a folder ("../") would hide which folder it reaches into.
sources_under(sources core scrcpy ui app tests bench fuzz tools)
list(FILTER sources EXCLUDE REGEX "^${SOURCE_ROOT}/tests/fixtures/")
find_includes("includes must name the folder from the include root, never with ../"
  "[^\">]*\\.\\./" ${sources})

# The core and the mirroring launcher stay free of the user interface.
sources_under(sources core scrcpy)
find_includes("core/ and scrcpy/ must not include Qt or ui headers"
  "(Q[A-Za-z]|qt|ui/|state/|shell/|pages/|dialogs/|components/|theme/)" ${sources})

# Inside the core a folder uses only itself and the folders before it in
# this order (docs/layout.md).
set(core_order base process device adb store terminal completion net agent)
list(LENGTH core_order count)
math(EXPR last_below "${count} - 2")
foreach(index RANGE ${last_below})
  list(GET core_order ${index} folder)
  math(EXPR first_above "${index} + 1")
  list(SUBLIST core_order ${first_above} -1 above)
  list(JOIN above "|" above)
  sources_under(sources core/src/${folder})
  find_includes("core/src/${folder}/ must not include a folder above it (${above})" "(${above})/" ${sources})
endforeach()

# Inside the user interface includes run downwards only: the shell may use
# anything below it and pages anything below the shell (the shell makes the
# pages); dialogs never reach into a page or the shell;
# shared components use only the state, the theme and each other; the state
# and the theme use no view of ours.
set(ui_rules
  "pages=shell/"
  "dialogs=(pages|shell)/"
  "components=(pages|shell|dialogs)/"
  "state=(pages|shell|dialogs|components)/"
  "theme=(pages|shell|dialogs|components|state)/")
foreach(rule IN LISTS ui_rules)
  string(REGEX REPLACE "=.*" "" folder "${rule}")
  string(REGEX REPLACE "^[^=]*=" "" forbidden "${rule}")
  sources_under(sources ui/src/${folder})
  find_includes("ui/src/${folder}/ must not include ${forbidden}" "${forbidden}" ${sources})
endforeach()

# Pages never use each other: what two pages share moves to components/,
# dialogs/ or state/.
file(GLOB page_entries LIST_DIRECTORIES true ${SOURCE_ROOT}/ui/src/pages/*)
set(pages "")
foreach(entry IN LISTS page_entries)
  if(IS_DIRECTORY ${entry})
    get_filename_component(page ${entry} NAME)
    list(APPEND pages ${page})
  endif()
endforeach()
foreach(page IN LISTS pages)
  set(others ${pages})
  list(REMOVE_ITEM others ${page})
  list(JOIN others "|" others)
  sources_under(sources ui/src/pages/${page})
  find_includes("ui/src/pages/${page}/ must not include another page's files" "pages/(${others})/" ${sources})
endforeach()

if(failures)
  message(FATAL_ERROR "Includes run against the layering (cmake/check_layering.cmake):${failures}")
endif()
