# Which folder may include which: each layer reaches only down. Run as a test:
#   cmake -DROOT=<source tree> -P layer_rules.cmake
# and fails naming every include that reaches up (core into apps/, the backend into the shell, the
# command host or start-up, the local server into the shell).
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

# <folder below ROOT>|<include prefix it must not name>
set(rules
  "core|apps/"
  "apps/desktop/backend|apps/desktop/shell/"
  "apps/desktop/backend|apps/desktop/host/"
  "apps/desktop/backend|apps/desktop/main/"
  "apps/desktop/server|apps/desktop/shell/")

set(offences "")
foreach(rule ${rules})
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 forbidden)
  if(NOT IS_DIRECTORY "${ROOT}/${folder}")
    continue()
  endif()
  file(GLOB_RECURSE sources "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.hpp" "${ROOT}/${folder}/*.cpp"
       "${ROOT}/${folder}/*.in")
  foreach(source ${sources})
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]${forbidden}")
    foreach(line ${lines})
      file(RELATIVE_PATH shown "${ROOT}" "${source}")
      string(STRIP "${line}" line)
      string(APPEND offences "  ${shown}: ${line} (${folder} must not include ${forbidden})\n")
    endforeach()
  endforeach()
endforeach()

if(offences)
  message(FATAL_ERROR "Includes that reach up a layer:\n${offences}")
endif()
message(STATUS "Every include keeps to its layer")
