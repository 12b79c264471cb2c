# Shared helpers so every deliverable is built the same way.

# fyrnis_add_library(<name> [PUBLIC_LINKS ...] [PRIVATE_LINKS ...])
# A shared library from src/**/*.cpp with public headers in include/.
# Symbols are hidden unless marked with the deliverable's export macro. The
# headers are C++17, so whoever links the library compiles as C++17 at least.
function(fyrnis_add_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC_LINKS;PRIVATE_LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.c)
  add_library(${name} SHARED ${sources})
  target_include_directories(${name}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  string(TOUPPER ${name} upper)
  target_compile_definitions(${name} PRIVATE ${upper}_BUILDING)
  set_target_properties(${name} PROPERTIES
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
  target_compile_features(${name} PUBLIC cxx_std_17)
endfunction()

# fyrnis_add_tests(<prefix> LINKS ...)
# One GoogleTest executable per tests/*.cpp, so each test file builds and
# fails on its own. The test files see the library's private src/ folder
# only when PRIVATE_INCLUDES names it.
function(fyrnis_add_tests prefix)
  if(NOT FYRNIS_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LINKS;PRIVATE_INCLUDES" ${ARGN})
  file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  foreach(source ${test_sources})
    get_filename_component(stem ${source} NAME_WE)
    set(target ${prefix}_${stem})
    add_executable(${target} ${source})
    target_include_directories(${target} PRIVATE ${ARG_PRIVATE_INCLUDES}
                               ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    target_link_libraries(${target} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gtest_main Threads::Threads)
    # GCC 12's optimiser takes the std::string members of constant case tables
    # for maybe-uninitialized; clang and the sanitizers see no such reads.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
    endif()
    add_test(NAME ${target} COMMAND ${target}
             WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    set_tests_properties(${target} PROPERTIES LABELS ${prefix})
  endforeach()
endfunction()

# fyrnis_add_export_check(<target> [NAMES ...] [PATTERN <regex> COUNT <n>]
#                         [MEMBERS <file> CLASSES <regex> NAMESPACE <ns>]
#                         [ALLOW <regex>])
# A test <target>_exports that fails when the library exports other than its
# interface: exactly NAMES, or exactly COUNT symbols matching PATTERN, or at
# least every member listed in MEMBERS with no member of CLASSES hidden.
# ALLOW matches defined symbols that are not interface (such as type
# information the sanitizers add).
set(FYRNIS_CHECK_EXPORTS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/CheckExports.cmake)
function(fyrnis_add_export_check target)
  if(NOT FYRNIS_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "PATTERN;COUNT;MEMBERS;CLASSES;NAMESPACE;ALLOW" "NAMES" ${ARGN})
  set(arguments -DLIBRARY=$<TARGET_FILE:${target}>)
  if(ARG_NAMES)
    # Written to a file, since a list would not survive the test's command line.
    set(names_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_exports.txt)
    list(JOIN ARG_NAMES "\n" names)
    file(WRITE ${names_file} "${names}\n")
    list(APPEND arguments -DNAMES=${names_file})
  endif()
  foreach(option PATTERN COUNT MEMBERS CLASSES NAMESPACE ALLOW)
    if(DEFINED ARG_${option})
      list(APPEND arguments "-D${option}=${ARG_${option}}")
    endif()
  endforeach()
  add_test(NAME ${target}_exports COMMAND ${CMAKE_COMMAND} ${arguments} -P ${FYRNIS_CHECK_EXPORTS_SCRIPT})
  set_tests_properties(${target}_exports PROPERTIES LABELS ${target})
endfunction()
