# tarvintel_npm_ci(TOOL_DIR MARKER): installs the npm packages pinned in
# TOOL_DIR (npm ci) unless MARKER, a file of the installed package, is there
# already. Configure stops with a hint when npm fails.
function(tarvintel_npm_ci tool_dir marker)
  if(EXISTS ${marker})
    return()
  endif()
  file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${tool_dir})
  message(STATUS "Installing the npm packages of ${shown} (npm ci)")
  execute_process(COMMAND ${TARVINTEL_NPM} ci --ignore-scripts --no-audit --no-fund
    WORKING_DIRECTORY ${tool_dir} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "npm ci failed in ${shown}; run scripts/install_deps.sh")
  endif()
endfunction()
