# Helpers that give every library, program, test and benchmark the same settings.

add_library(hd_options INTERFACE)
target_compile_options(hd_options INTERFACE -Wall -Wextra)
# Library headers come in as system includes, so this holds our own code only.
option(HD_WERROR "Treat warnings in our own code as errors" OFF)
if(HD_WERROR)
  target_compile_options(hd_options INTERFACE -Werror)
endif()
target_include_directories(hd_options INTERFACE "${CMAKE_SOURCE_DIR}/src")
target_compile_definitions(hd_options INTERFACE
  GLM_ENABLE_EXPERIMENTAL GLM_FORCE_SILENT_WARNINGS
  HD_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content"
  HD_GENERATED_DIR="${CMAKE_BINARY_DIR}/generated"
  HD_VERSION="${PROJECT_VERSION}")
if(HD_SANITIZE)
  target_compile_options(hd_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(hd_options INTERFACE -fsanitize=address,undefined)
endif()
# Coverage for libFuzzer in every library, so the search sees inside the decoder and the
# server, not only in the fuzz entry points (clang only; the entry points add the driver).
if(HD_FUZZ)
  target_compile_options(hd_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# The test build links every library as a shared object: the many test programs then share
# one copy of the game's code instead of carrying their own, which keeps the build small on disk.
option(HD_SHARED_LIBRARIES "Build our libraries as shared objects" OFF)
if(HD_SHARED_LIBRARIES)
  set(HD_LIBRARY_KIND SHARED)
else()
  set(HD_LIBRARY_KIND STATIC)
endif()

# hd_add_library(NAME SOURCES a.cpp ... DEPS target ...)
function(hd_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} ${HD_LIBRARY_KIND} ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC hd_options ${ARG_DEPS})
endfunction()

# hd_add_executable(NAME SOURCES ... DEPS ...)
function(hd_add_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE hd_options ${ARG_DEPS})
  # Programs land in build/<preset>/bin so scripts and tests find them in one place.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
endfunction()

# hd_add_test(NAME SOURCES ... DEPS ... [LABELS ...] [TIMEOUT s])
# One GoogleTest executable; each TEST becomes its own CTest entry.
function(hd_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(labels "")
  if(ARG_LABELS)
    set(labels LABELS "${ARG_LABELS}")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE hd_options ${ARG_DEPS} hd_remote_request_guard
                        GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
    PROPERTIES TIMEOUT ${ARG_TIMEOUT}
               ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
               ${labels})
endfunction()

# hd_add_bench(NAME SOURCES ... DEPS ...): a Google Benchmark program under build/bench.
function(hd_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE hd_options ${ARG_DEPS} benchmark::benchmark)
endfunction()

# Adds every immediate subfolder of the current folder that has a CMakeLists.txt,
# so a new module needs no edit of its parent.
function(hd_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${child}" AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt")
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
