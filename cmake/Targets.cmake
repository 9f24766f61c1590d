# Helpers that keep one rule for every library: sources are globbed from the folder,
# `*_test.cpp` files beside them become one GoogleTest executable per library.

set(BK_WARNINGS -Wall -Wextra -Wpedantic)

# bk_sources(OUT DIR...) collects the non-test sources of the folders (recursively).
function(bk_sources out)
    set(all)
    foreach(dir IN LISTS ARGN)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
        list(APPEND all ${found})
    endforeach()
    list(FILTER all EXCLUDE REGEX "_test\\.cpp$")
    set(${out} ${all} PARENT_SCOPE)
endfunction()

# bk_test_sources(OUT DIR...) collects the `*_test.cpp` files of the folders.
function(bk_test_sources out)
    set(all)
    foreach(dir IN LISTS ARGN)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*_test.cpp)
        list(APPEND all ${found})
    endforeach()
    set(${out} ${all} PARENT_SCOPE)
endfunction()

# bk_add_tests(NAME DIRS <dirs> LIBS <libs>) builds NAME from the test files of DIRS.
function(bk_add_tests name)
    cmake_parse_arguments(ARG "" "LABELS" "DIRS;LIBS;EXTRA" ${ARGN})
    if(NOT BK_TESTS)
        return()
    endif()
    bk_test_sources(files ${ARG_DIRS})
    list(APPEND files ${ARG_EXTRA})
    if(NOT files)
        return()
    endif()
    add_executable(${name} ${files})
    target_compile_options(${name} PRIVATE ${BK_WARNINGS})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE BK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    # The test support (fixtures, temporary folders) lives in tests/support, out of the
    # product: "support/mission_fixture.hpp" from any test.
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    # Each test case becomes its own CTest test, so `ctest -j` runs them in parallel; its
    # label (LABELS, else the executable's name) lets `ctest -L e2e` / `-LE e2e` pick or
    # skip a group. One label only: the discovery step flattens lists.
    set(label ${name})
    if(ARG_LABELS)
        set(label ${ARG_LABELS})
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "BK_SOURCE_DIR=${PROJECT_SOURCE_DIR}" LABELS ${label})
endfunction()
