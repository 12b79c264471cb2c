# Fails unless every public member listed in exported_members.txt is a defined dynamic symbol of
# the library, and unless every member of the exported classes that the library defines at all,
# private ones included, is exported too: inline visibility must hide none of them.

# The defined symbols as `nm -C` lists them ("address kind name"), the names shortened to the
# spelling of exported_members.txt.
function(defined_names out)
  execute_process(COMMAND nm ${ARGN} --defined-only -C ${LIBRARY}
                  OUTPUT_VARIABLE symbols ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm ${ARGN} failed on ${LIBRARY}: ${errors}")
  endif()
  string(REPLACE "[abi:cxx11]" "" symbols "${symbols}")
  string(REGEX REPLACE " +>" ">" symbols "${symbols}")
  string(REPLACE "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char>>" "std::string"
         symbols "${symbols}")
  string(REPLACE "std::__cxx11::basic_string<char16_t, std::char_traits<char16_t>, std::allocator<char16_t>>"
         "std::u16string" symbols "${symbols}")
  string(REPLACE "tavi::jointinfer::" "" symbols "${symbols}")
  string(REGEX REPLACE "math3d::(Vector3_T|Transform3_T)<double>" "\\1" symbols "${symbols}")
  foreach(element std::string Constraint)
    string(REPLACE "std::vector<${element}, std::allocator<${element}>>" "std::vector<${element}>"
           symbols "${symbols}")
  endforeach()
  # Brackets and semicolons would break the list below; no listed name holds one.
  string(REGEX REPLACE "[][;]" "_" symbols "${symbols}")
  string(REGEX MATCHALL "[0-9a-f]+ [A-Za-z] [^\n]+" lines "${symbols}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

defined_names(dynamic -D)
set(exported)
foreach(line IN LISTS dynamic)
  string(REGEX REPLACE "^[0-9a-f]+ . " "" name "${line}")
  list(APPEND exported "${name}")
endforeach()

file(STRINGS ${MEMBERS} expected REGEX "^[^#]")
if(NOT expected)
  message(FATAL_ERROR "${MEMBERS} lists no member")
endif()
set(missing)
foreach(member IN LISTS expected)
  list(FIND exported "${member}" found)
  if(found EQUAL -1)
    list(APPEND missing "${member}")
  endif()
endforeach()

# A member defined in the library but local to it (lower-case kind) is hidden. Names inside a
# member's body (its lambdas and statics) and nested classes are not members of the class.
defined_names(all)
set(hidden)
foreach(line IN LISTS all)
  if(line MATCHES "^[0-9a-f]+ [a-z] (Frame|Connection|ConstraintGeometry|Constraint|Constraints2Connections)::[^:(]+(\\(.*)?$"
     AND NOT line MATCHES "\\)( const)?::")
    string(REGEX REPLACE "^[0-9a-f]+ . " "" name "${line}")
    list(APPEND hidden "${name}")
  endif()
endforeach()

list(REMOVE_DUPLICATES hidden)
set(report)
foreach(kind missing hidden)
  if(${kind})
    list(JOIN ${kind} "\n  " names)
    string(APPEND report "${kind}:\n  ${names}\n")
  endif()
endforeach()
if(report)
  message(FATAL_ERROR "members not exported by ${LIBRARY}\n${report}")
endif()
