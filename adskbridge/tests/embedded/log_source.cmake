# Builds one source of the add-in's tests inside another project that embeds
# this tree, and checks that the source path the debug log would name is the
# path in the repository, not one under the other project or the disk root.
# Run with cmake -P and -DTREE (this tree), -DWORK (a scratch build folder),
# -DGENERATOR, -DC_COMPILER and -DCXX_COMPILER. Ninja builds an object file by
# its path; other generators are passed over.
set(source adskbridge/tests/debug_log.cpp)
if(NOT GENERATOR MATCHES "Ninja")
  message("Passed over: the check needs a Ninja build.")
  return()
endif()

file(REMOVE_RECURSE ${WORK})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${WORK} -G ${GENERATOR}
          -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=Release
          -DFYRNIS_TREE=${TREE} -DFYRNIS_BUILD_TESTS=ON -DFYRNIS_BUILD_EXAMPLES=OFF
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result)
  message(FATAL_ERROR "The embedding project does not configure:\n${output}")
endif()

# The object file of the source, as the build names it.
file(READ ${WORK}/compile_commands.json commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
set(object "")
foreach(index RANGE ${last})
  string(JSON file GET "${commands}" ${index} file)
  if(file STREQUAL "${TREE}/${source}")
    string(JSON command GET "${commands}" ${index} command)
    if(command MATCHES " -o ([^ ]+)")
      set(object ${CMAKE_MATCH_1})
    endif()
  endif()
endforeach()
if(NOT object)
  message(FATAL_ERROR "The embedding project does not compile ${source}.")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} --target ${object}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result)
  message(FATAL_ERROR "${source} does not compile in the embedding project:\n${output}")
endif()

# The source's own path is a text of its own in the object; a path cut at the wrong root keeps a folder in front.
file(STRINGS ${WORK}/${object} texts REGEX "debug_log\\.cpp")
set(named FALSE)
foreach(text IN LISTS texts)
  if(text STREQUAL source)
    set(named TRUE)
  elseif(text MATCHES "[^\" ]+/${source}")
    message(FATAL_ERROR "The source is named from outside the repository: ${CMAKE_MATCH_0}")
  endif()
endforeach()
if(NOT named)
  message(FATAL_ERROR "The source is not named ${source}; texts found: ${texts}")
endif()
