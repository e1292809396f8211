# Shared build helpers. Each folder lists its own sources by convention:
#   *_test.cpp   GoogleTest cases, linked into the folder's test program
#   *_bench.cpp  Google Benchmark cases, linked into the one benchmark program
#   *_fuzz.cpp   libFuzzer entry points, one program each (clang and TARVEK_FUZZ only)
# everything else *.cpp belongs to the folder's library.

# tarvek_sources(<out-var> <dir>): the library sources below <dir>.
function(tarvek_sources out dir)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS "${dir}/*.cpp")
  list(FILTER all EXCLUDE REGEX "_(test|bench|fuzz)\\.cpp$")
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# tarvek_tests(<name> <dir> LIBS ...): one test program from the *_test.cpp files below <dir>.
function(tarvek_tests name dir)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  if(NOT TARVEK_TESTS)
    return()
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*_test.cpp")
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  # One CTest entry per program: the suites are tables of many small cases, and a process per case costs
  # more than the cases themselves (especially under the sanitizers).
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT 1200)
endfunction()

# Benchmarks from every folder go into one program, run by hand (not a test).
define_property(GLOBAL PROPERTY TARVEK_BENCH_SOURCES BRIEF_DOCS "benchmark sources" FULL_DOCS "benchmark sources")
define_property(GLOBAL PROPERTY TARVEK_BENCH_LIBS BRIEF_DOCS "benchmark libraries" FULL_DOCS "benchmark libraries")
function(tarvek_benchmarks dir)
  cmake_parse_arguments(B "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*_bench.cpp")
  set_property(GLOBAL APPEND PROPERTY TARVEK_BENCH_SOURCES ${srcs})
  set_property(GLOBAL APPEND PROPERTY TARVEK_BENCH_LIBS ${B_LIBS})
endfunction()

# tarvek_fuzzers(<dir> LIBS ...): one libFuzzer program per *_fuzz.cpp file below <dir>.
function(tarvek_fuzzers dir)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  if(NOT TARVEK_FUZZ OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*_fuzz.cpp")
  foreach(src ${srcs})
    get_filename_component(stem ${src} NAME_WE)
    add_executable(${stem} ${src})
    target_compile_options(${stem} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${stem} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${stem} PRIVATE ${F_LIBS})
  endforeach()
endfunction()

# tarvek_embed_text(<target> <file> <symbol>): the bytes of <file> as
#   extern const std::string_view <symbol>;  (namespace tarvek::embedded)
function(tarvek_embed_text target file symbol)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/embedded_${symbol}.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${out} -DSYMBOL=${symbol}
            -P "${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake"
    DEPENDS "${file}" "${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()
