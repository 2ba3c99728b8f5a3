# Shared build settings and the helpers every subsystem uses.

add_library(nlx_options INTERFACE)
target_compile_options(nlx_options INTERFACE -Wall -Wextra -Wpedantic
  # source paths in logs and traces are relative to the tree
  -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)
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
# Checked builds (the sanitizer builds the tests run in) abort on misuse that
# other builds only log, such as destroying a thread that still runs.
if(NLX_SANITIZE OR NLX_TSAN)
  target_compile_definitions(nlx_options INTERFACE NLX_CHECKED_BUILD)
endif()

# nlx_add_subsystem(<target> [FOLDERS <sub-folders...>] DEPS <libs...>): one
# static library from the .cpp files of the current folder and of the named
# sub-folders (other sub-folders are not part of it); headers are included
# from common/, "core/Log.h", "video/pipeline/Scene.h".
# A subsystem folder holds more than one target by giving each further target
# a sub-folder of its own, added to common/CMakeLists.txt at its place in the
# order of building. A target may use only targets defined before it, so the
# order of building is checked here and no cycle can form.
function(nlx_add_subsystem target)
  cmake_parse_arguments(ARG "" "" "DEPS;FOLDERS" ${ARGN})
  foreach(dep IN LISTS ARG_DEPS)
    if(dep MATCHES "^nlx_" AND NOT TARGET ${dep})
      message(FATAL_ERROR "${target} uses ${dep}, which is not built before it")
    endif()
  endforeach()
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(folder IN LISTS ARG_FOLDERS)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  if(NOT sources)
    # a target whose first files are still to come
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/common)
    target_link_libraries(${target} INTERFACE nlx_options ${ARG_DEPS})
    return()
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/common)
  target_link_libraries(${target} PUBLIC nlx_options ${ARG_DEPS})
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
    add_executable(${exe} ${${kind}_sources})
    target_link_libraries(${exe} PRIVATE nlx_testsupport ${ARGN} ${main})
    target_compile_definitions(${exe} PRIVATE NLX_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
    gtest_discover_tests(${exe} PROPERTIES LABELS ${kind} DISCOVERY_TIMEOUT 60)
  endforeach()
endfunction()
