# Checks what a shared library exports, run as `cmake -P` by the tests that
# fyrnis_add_export_check adds. Fails the test with the offending names.
#
#   LIBRARY   the library file.
#   ALLOW     one regular expression for defined symbols that are not the
#             library's interface (the loader's _init/_fini always are).
# Then one of three kinds of check:
#   NAMES     a file listing, one a line, exactly the symbols the library
#             exports (nm -D spelling).
#   PATTERN, COUNT
#             every exported symbol matches PATTERN, and COUNT of them exist.
#   MEMBERS, CLASSES, NAMESPACE
#             every member listed in the file MEMBERS (nm -C spelling, see
#             member_names below) is exported, and every member of the classes
#             CLASSES (a regular expression) that the library defines at all,
#             private ones included, is exported too.

if(NOT LIBRARY)
  message(FATAL_ERROR "CheckExports: no LIBRARY given")
endif()
set(loader_symbols "^(_init|_fini)$")

# The names of the defined dynamic symbols, those ALLOW names left out.
function(exported_symbols out)
  execute_process(COMMAND nm -D --defined-only ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
  endif()
  string(REGEX MATCHALL "[0-9a-f]+ [TtWwDdBbVviRu] [^\n]+" defined "${symbols}")
  set(names "")
  foreach(line IN LISTS defined)
    string(REGEX REPLACE "^[0-9a-f]+ . " "" name "${line}")
    if(name MATCHES "${loader_symbols}" OR (ALLOW AND name MATCHES "${ALLOW}"))
      continue()
    endif()
    list(APPEND names "${name}")
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# The defined symbols as `nm -C` lists them ("address kind name"), the names
# shortened to the spelling of a MEMBERS file: NAMESPACE, the [abi:cxx11] tags
# and the spaces before '>' dropped, and std::string, std::u16string,
# std::vector<T>, and math3d's Vector3_T and Transform3_T for their
# spelled-out types.
function(member_names out)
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
  if(NAMESPACE)
    string(REPLACE "${NAMESPACE}::" "" symbols "${symbols}")
  endif()
  string(REGEX REPLACE "math3d::(Vector3_T|Transform3_T)<double>" "\\1" symbols "${symbols}")
  string(REGEX REPLACE "std::vector<([^<>,]+), std::allocator<[^<>,]+>>" "std::vector<\\1>" symbols "${symbols}")
  # A compiler's clones of a member (its cold or specialised parts) are local
  # copies, not members: the member itself is listed once without the tag.
  string(REGEX REPLACE "[^\n]* \\[clone [^\n]*" "" symbols "${symbols}")
  # Brackets and semicolons would break the list below; no listed name holds one.
  string(REGEX REPLACE "[][;]" "_" symbols "${symbols}")
  string(REGEX MATCHALL "[0-9a-f]+ [A-Za-z] [^\n]+" lines "${symbols}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

function(check_names)
  file(STRINGS ${NAMES} expected)
  exported_symbols(found)
  foreach(name IN LISTS found)
    list(FIND expected "${name}" index)
    if(index EQUAL -1)
      message(FATAL_ERROR "${LIBRARY} exports beyond its interface: ${name}")
    endif()
  endforeach()
  list(SORT expected)
  list(SORT found)
  if(NOT found STREQUAL expected)
    message(FATAL_ERROR "${LIBRARY}: expected exports ${expected}, found ${found}")
  endif()
endfunction()

function(check_pattern)
  exported_symbols(found)
  set(count 0)
  foreach(name IN LISTS found)
    if(NOT name MATCHES "${PATTERN}")
      message(FATAL_ERROR "${LIBRARY} exports beyond its interface: ${name}")
    endif()
    math(EXPR count "${count} + 1")
  endforeach()
  if(NOT count EQUAL COUNT)
    message(FATAL_ERROR "${LIBRARY}: expected ${COUNT} exports matching ${PATTERN}, found ${count}")
  endif()
endfunction()

function(check_members)
  member_names(dynamic -D)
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

  # A member defined in the library but local to it (lower-case kind) is
  # hidden. Names inside a member's body (its lambdas and statics) and nested
  # classes are not members of the class.
  member_names(all)
  set(hidden)
  foreach(line IN LISTS all)
    if(line MATCHES "^[0-9a-f]+ [a-z] (${CLASSES})::[^:(]+(\\(.*)?$" AND NOT line MATCHES "\\)( const)?::")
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
endfunction()

if(NAMES)
  check_names()
elseif(PATTERN)
  check_pattern()
elseif(MEMBERS AND CLASSES)
  check_members()
else()
  message(FATAL_ERROR "CheckExports: give NAMES, PATTERN and COUNT, or MEMBERS and CLASSES")
endif()
