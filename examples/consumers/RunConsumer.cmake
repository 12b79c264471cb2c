# Configures one consumer project against this tree, builds it and runs its
# program; run as `cmake -P` by the consumer tests. Fails with the step's output.
#
#   SOURCE, BINARY         the project's folder and its build folder
#   ROOT                   this tree, handed to the project as FYRNIS_LINK_DIR
#   GENERATOR, C_COMPILER, CXX_COMPILER
#                          as the build that runs the test uses them
#   PROGRAM                the program to run, with BINARY/PROGRAM.xml as its argument
#
# The build runs FYRNIS_JOBS jobs at once (from the environment), else one per core.

foreach(variable SOURCE BINARY ROOT GENERATOR C_COMPILER CXX_COMPILER PROGRAM)
  if(NOT ${variable})
    message(FATAL_ERROR "RunConsumer: no ${variable} given")
  endif()
endforeach()
if(DEFINED ENV{FYRNIS_JOBS})
  set(jobs $ENV{FYRNIS_JOBS})
else()
  cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
endif()

function(run step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${step} failed (${status}):\n${output}")
  endif()
  message(STATUS "${step}:\n${output}")
endfunction()

# What only tests, benchmarks and the bundle loader need must not be looked up
# at all, so configuring fails if it is.
set(not_looked_up)
foreach(package GTest benchmark PkgConfig nlohmann_json)
  list(APPEND not_looked_up -DCMAKE_DISABLE_FIND_PACKAGE_${package}=ON)
endforeach()
run("configure" ${CMAKE_COMMAND} --no-warn-unused-cli -S ${SOURCE} -B ${BINARY} -G ${GENERATOR}
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DFYRNIS_LINK_DIR=${ROOT}
    ${not_looked_up})
run("build" ${CMAKE_COMMAND} --build ${BINARY} --parallel ${jobs})
run("run" ${BINARY}/${PROGRAM} ${BINARY}/${PROGRAM}.xml)
