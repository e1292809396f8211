# Which folder may include which. Each layer lists the folders it may reach, all below it, as its CMake
# target links them; a folder may always include its own files. Run as a test:
#   cmake -DROOT=<source tree> -P layer_rules.cmake
# and fails naming every include of a project header ("core/...", "apps/...") that its folder's rule
# does not allow, every include in the backend that points up from the commands' footing into them, and
# every folder of apps/desktop/ that holds sources but has no rule.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

# <folder below ROOT>|<the folders it may include, blank-separated>
set(layers
  "core|"
  "apps/desktop/request_text|core"
  "apps/desktop/backend|core apps/desktop/request_text"
  "apps/desktop/server|core apps/desktop/request_text apps/desktop/backend"
  "apps/desktop/shell|core apps/desktop/request_text apps/desktop/backend"
  "apps/desktop/assets|apps/desktop/shell"
  "apps/desktop/host|core apps/desktop/request_text apps/desktop/backend apps/desktop/server"
  "apps/desktop/main|core apps/desktop/request_text apps/desktop/backend apps/desktop/server apps/desktop/shell apps/desktop/assets")

set(offences "")
set(ruled "")
foreach(layer ${layers})
  string(REGEX MATCH "^([^|]+)\\|(.*)$" ignored "${layer}")
  set(folder "${CMAKE_MATCH_1}")
  set(reach "${CMAKE_MATCH_2}")
  list(APPEND ruled "${folder}")
  if(NOT IS_DIRECTORY "${ROOT}/${folder}")
    continue()
  endif()
  separate_arguments(allowed UNIX_COMMAND "${folder} ${reach}")
  string(REPLACE ";" ", " shown_allowed "${allowed}")
  file(GLOB_RECURSE sources "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.hpp" "${ROOT}/${folder}/*.cpp"
       "${ROOT}/${folder}/*.in")
  foreach(source ${sources})
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](core|apps)/")
    foreach(line ${lines})
      string(REGEX MATCH "[<\"]([^>\"]+)" ignored "${line}")
      set(included "${CMAKE_MATCH_1}")
      set(kept FALSE)
      foreach(below ${allowed})
        string(FIND "${included}" "${below}/" at)
        if(at EQUAL 0)
          set(kept TRUE)
        endif()
      endforeach()
      if(NOT kept)
        file(RELATIVE_PATH shown "${ROOT}" "${source}")
        string(STRIP "${line}" line)
        string(APPEND offences "  ${shown}: ${line} (${folder} may include only ${shown_allowed})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

# Inside the backend the commands stand on the rest of it: only the dispatcher, its table and its answers
# (and the tests, their fixtures and benchmarks) reach into commands/, and no command includes those.
set(command_folder "apps/desktop/backend/commands")
set(command_callers "apps/desktop/backend/dispatch" "apps/desktop/backend/command_row" "apps/desktop/backend/command_answers")
file(GLOB_RECURSE backend_sources "${ROOT}/apps/desktop/backend/*.h" "${ROOT}/apps/desktop/backend/*.cpp")
foreach(source ${backend_sources})
  file(RELATIVE_PATH shown "${ROOT}" "${source}")
  string(REGEX REPLACE "\\.[a-z]+$" "" stem "${shown}")
  if(stem MATCHES "(_test|_bench|_fixture)$" OR shown MATCHES "/testing/")
    continue()
  endif()
  string(FIND "${shown}" "${command_folder}/" in_commands)
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]apps/desktop/backend/")
  foreach(line ${lines})
    string(REGEX MATCH "[<\"]([^>\"]+)" ignored "${line}")
    string(REGEX REPLACE "\\.[a-z]+$" "" included "${CMAKE_MATCH_1}")
    string(FIND "${included}" "${command_folder}/" includes_command)
    string(STRIP "${line}" line)
    if(in_commands EQUAL 0 AND included IN_LIST command_callers)
      string(APPEND offences "  ${shown}: ${line} (a command may not include the dispatcher that calls it)\n")
    elseif(NOT in_commands EQUAL 0 AND includes_command EQUAL 0 AND NOT stem IN_LIST command_callers)
      string(APPEND offences "  ${shown}: ${line} (only the dispatcher, its table and its answers include a command)\n")
    endif()
  endforeach()
endforeach()

# A new folder gets its rule before its first include is judged.
file(GLOB parts LIST_DIRECTORIES true "${ROOT}/apps/desktop/*")
foreach(part ${parts})
  file(RELATIVE_PATH folder "${ROOT}" "${part}")
  if(NOT IS_DIRECTORY "${part}" OR folder IN_LIST ruled)
    continue()
  endif()
  file(GLOB sources "${part}/*.h" "${part}/*.hpp" "${part}/*.cpp")
  if(sources)
    string(APPEND offences "  ${folder}: holds sources but has no layer rule\n")
  endif()
endforeach()

if(offences)
  message(FATAL_ERROR "Includes outside their layer's reach:\n${offences}")
endif()
message(STATUS "Every include keeps to its layer")
