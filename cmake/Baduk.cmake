# Folder conventions shared by every part of the tree:
#  - the .cpp files of a folder that do not end in _test.cpp are the folder's code;
#  - every NAME_test.cpp is one GoogleTest program NAME_test, registered with CTest;
#  - libraries that benches and fuzz targets may link are recorded with baduk_register_lib.

function(baduk_sources out)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "_test\\.cpp$")
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# baduk_add_test(NAME name PROGRAM program [ARGS arg...] [ENV VAR=value...] [DISPLAY]): one
# CTest entry running a test program of this folder. DISPLAY: it shows real windows.
function(baduk_add_test)
  cmake_parse_arguments(T "DISPLAY" "NAME;PROGRAM" "ARGS;ENV" ${ARGN})
  add_test(NAME ${T_NAME} COMMAND ${T_PROGRAM} ${T_ARGS} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  # Tests find their data and the build's outputs by these, run under CTest or alone. A
  # program that skipped tests (and failed none) shows as skipped, never as passed.
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT
    "BADUK_SOURCE_DIR=${CMAKE_SOURCE_DIR};BADUK_BINARY_DIR=${CMAKE_BINARY_DIR};${T_ENV}"
    SKIP_RETURN_CODE 77)
  # Tests that show real windows share one X display, its pointer and its window titles:
  # one at a time.
  if(T_DISPLAY)
    set_property(TEST ${T_NAME} APPEND PROPERTY RESOURCE_LOCK x_display)
  endif()
  foreach(entry ${BADUK_TEST_COSTS})
    if(entry MATCHES "^${T_NAME}=([0-9]+)$")
      set_tests_properties(${T_NAME} PROPERTIES COST ${CMAKE_MATCH_1})
    endif()
  endforeach()
endfunction()

# baduk_tests(LIBS lib... [ENV VAR=value...] [BY_CASE program...]): every NAME_test.cpp of the
# folder as a program, registered whole; a program named in BY_CASE is built only, and the
# folder registers its cases itself with baduk_add_test.
function(baduk_tests)
  if(NOT BADUK_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "LIBS;ENV;BY_CASE" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(t ${tests})
    get_filename_component(name ${t} NAME_WE)
    add_executable(${name} ${t})
    target_link_libraries(${name} PRIVATE ${T_LIBS} baduk_test_main)
    target_compile_definitions(${name} PRIVATE BADUK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                               BADUK_BINARY_DIR="${CMAKE_BINARY_DIR}")
    # The code under test carries the fuzzers' coverage; a test program's own is never fuzzed.
    if(BADUK_FUZZ)
      target_compile_options(${name} PRIVATE -fno-sanitize=fuzzer-no-link)
    endif()
    if(name IN_LIST T_BY_CASE)
      continue()
    endif()
    set(display "")
    if(name MATCHES "Sdl_test$|Window_test$|OtherWindows_test$")
      set(display DISPLAY)
    endif()
    baduk_add_test(NAME ${name} PROGRAM ${name} ENV ${T_ENV} ${display})
  endforeach()
endfunction()

# The shared main of the test programs (see testmain/TestMain.cpp).
function(baduk_test_main)
  if(BADUK_TESTS AND NOT TARGET baduk_test_main)
    add_library(baduk_test_main STATIC ${CMAKE_SOURCE_DIR}/cmake/testmain/TestMain.cpp)
    target_link_libraries(baduk_test_main PUBLIC GTest::gtest)
  endif()
endfunction()

function(baduk_register_lib name)
  set_property(GLOBAL APPEND PROPERTY BADUK_LIBS ${name})
endfunction()

# baduk_library(NAME STATIC|SHARED [LIBS lib...]): the folder's code as one library, its
# tests linked against it. A folder with no code yet builds nothing.
function(baduk_library name kind)
  cmake_parse_arguments(L "" "" "LIBS" ${ARGN})
  baduk_sources(srcs)
  if(NOT srcs)
    return()
  endif()
  add_library(${name} ${kind} ${srcs})
  target_link_libraries(${name} PUBLIC ${L_LIBS})
  baduk_register_lib(${name})
  baduk_tests(LIBS ${name})
endfunction()

# baduk_pages_test(TEST CONTROLS lib... [LIBS lib...]): a test that runs pages through the
# real pagehost (host/PageTestSupport.h). PAGEHOST and each control library's path, named by
# the library in capitals (MENTORVIEW), are defined for it, and they are built before it; it
# links platform and LIBS.
function(baduk_pages_test test)
  cmake_parse_arguments(P "" "" "CONTROLS;LIBS" ${ARGN})
  if(NOT TARGET ${test})
    return()
  endif()
  add_dependencies(${test} pagehost ${P_CONTROLS})
  target_link_libraries(${test} PRIVATE platform ${P_LIBS})
  target_compile_definitions(${test} PRIVATE PAGEHOST="$<TARGET_FILE:pagehost>")
  foreach(lib ${P_CONTROLS})
    string(TOUPPER ${lib} name)
    target_compile_definitions(${test} PRIVATE ${name}="$<TARGET_FILE:${lib}>")
  endforeach()
endfunction()
