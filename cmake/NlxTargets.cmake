# Shared build settings and the helpers every subsystem uses.

add_library(nlx_options INTERFACE)
target_compile_options(nlx_options INTERFACE -Wall -Wextra -Wpedantic)
# Source paths in logs, traces and the debug info are relative to the top of
# the tree, whether the compiler sees them absolute or, through ccache, relative
# to the build folder.
file(RELATIVE_PATH nlx_top_from_build ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
string(REGEX REPLACE "/$" "" nlx_top_from_build "${nlx_top_from_build}")
foreach(prefix ${CMAKE_SOURCE_DIR} ${nlx_top_from_build})
  target_compile_options(nlx_options INTERFACE -fmacro-prefix-map=${prefix}/=
                                               -fdebug-prefix-map=${prefix}/=)
endforeach()
if(NLX_WERROR)
  target_compile_options(nlx_options INTERFACE -Werror)
endif()
if(NLX_SANITIZE AND NLX_TSAN)
  message(FATAL_ERROR "NLX_SANITIZE and NLX_TSAN cannot be combined")
endif()
if(NLX_SANITIZE)
  target_compile_options(nlx_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(nlx_options INTERFACE -fsanitize=address,undefined)
endif()
if(NLX_TSAN)
  target_compile_options(nlx_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(nlx_options INTERFACE -fsanitize=thread)
endif()
# The fuzz build: every library is instrumented for the fuzzer's coverage and
# built with AddressSanitizer and UndefinedBehaviorSanitizer; the programs of
# fuzz/ link the fuzzer itself.
if(NLX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "NLX_FUZZ needs clang (CXX=clang++-14)")
  endif()
  if(NLX_SANITIZE OR NLX_TSAN)
    message(FATAL_ERROR "NLX_FUZZ brings its own sanitizers")
  endif()
  target_compile_options(nlx_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(nlx_options INTERFACE -fsanitize=address,undefined)
endif()
# Checked builds (the sanitizer builds the tests run in) abort on misuse that
# other builds only log, such as destroying a thread that still runs.
if(NLX_SANITIZE OR NLX_TSAN OR NLX_FUZZ)
  target_compile_definitions(nlx_options INTERFACE NLX_CHECKED_BUILD)
endif()

# nlx_add_subsystem(<target> DEPS <libs...> [PRIVATE_DEPS <libs...>]): one
# static library from every .cpp file of the current folder and its
# sub-folders. Headers are included from common/ ("core/Log.h",
# "video-pipeline/VideoScene.h") or, for a library outside common/ (platform/,
# the programs' folders), from the top of the tree
# ("platform/render/RenderDevice.h", "quendrel/shell/QuendrelModel.h"). A
# library may use only the libraries built before it, so the order of
# common/CMakeLists.txt is checked here and no cycle can form.
function(nlx_add_subsystem target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  foreach(dep IN LISTS ARG_DEPS ARG_PRIVATE_DEPS)
    if(dep MATCHES "^nlx_" AND NOT TARGET ${dep})
      message(FATAL_ERROR "${target} uses ${dep}, which is not built before it")
    endif()
  endforeach()
  set(include_root ${CMAKE_SOURCE_DIR}/common)
  cmake_path(IS_PREFIX include_root ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE in_common)
  if(NOT in_common)
    set(include_root ${CMAKE_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # a library whose first files are still to come
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${include_root})
    target_link_libraries(${target} INTERFACE nlx_options ${ARG_DEPS})
    return()
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${include_root})
  target_link_libraries(${target} PUBLIC nlx_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# nlx_add_platform(<folder>): the library of platform/<folder>, added from
# common/CMakeLists.txt at its place in the order of building.
function(nlx_add_platform folder)
  add_subdirectory(${CMAKE_SOURCE_DIR}/platform/${folder} ${CMAKE_BINARY_DIR}/platform/${folder})
endfunction()

# nlx_add_tests(<subsystem> DEPS <libs...>): the unit tests of tests/<subsystem>
# (label "unit") and, when tests/<subsystem>/peer holds any, the tests that
# start an outside peer (label "peer").
function(nlx_add_tests subsystem)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  nlx_add_test_programs(${subsystem} GTest::gmock_main ${ARG_DEPS})
endfunction()

# nlx_add_gui_tests(<name> DEPS <libs...>): the same for tests of the Qt user
# interface; their main owns a QApplication on the headless platform.
function(nlx_add_gui_tests subsystem)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  nlx_add_test_programs(${subsystem} nlx_testsupport_gui ${ARG_DEPS})
endfunction()

function(nlx_add_test_programs subsystem main)
  file(GLOB unit_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB peer_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/peer/*.cpp)
  foreach(kind unit peer)
    if(NOT ${kind}_sources)
      continue()
    endif()
    set(exe ${subsystem}_${kind}_tests)
    # The folder's path goes into one generated source (support/TestSourceDir.h),
    # not into every test source's command line, which ccache would then hash.
    set(source_dir_file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_source_dir.cpp)
    file(CONFIGURE OUTPUT ${source_dir_file} CONTENT
      "#include \"support/TestSourceDir.h\"\nconst char* nlx_test::TestSourceDir() { return \"${CMAKE_CURRENT_SOURCE_DIR}\"; }\n")
    add_executable(${exe} ${${kind}_sources} ${source_dir_file})
    target_link_libraries(${exe} PRIVATE nlx_testsupport ${ARGN} ${main})
    # Labelled by kind and by folder (scripts/tsan picks folders). The labels
    # are set after discovery: a list given to its PROPERTIES loses its ";".
    gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60)
    set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_labels.cmake)
    file(CONFIGURE OUTPUT ${labels_file} @ONLY CONTENT
      "if(@exe@_TESTS)\n  set_tests_properties(\${@exe@_TESTS} PROPERTIES LABELS \"@kind@;@subsystem@\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
  endforeach()
endfunction()
