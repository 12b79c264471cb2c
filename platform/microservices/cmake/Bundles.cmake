# fyrnis_add_bundle_resources(<target> FOLDER <name> FILES <file>...)
# Zips the files as "<name>/<file name>" entries and embeds the archive in the
# target's ELF section "US_RESOURCES", where the service framework looks for a
# bundle's resources (on Windows they are a resource of type 300 by that name).
# The archive is rebuilt, and the target relinked, whenever a file changes.
function(fyrnis_add_bundle_resources target)
  cmake_parse_arguments(ARG "" "FOLDER" "FILES" ${ARGN})
  if(NOT ARG_FOLDER OR NOT ARG_FILES)
    message(FATAL_ERROR "fyrnis_add_bundle_resources(${target}) needs FOLDER and FILES")
  endif()
  set(zip_script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ZipBundleResources.cmake)
  set(stage ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  set(archive ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.zip)
  set(embed ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  # Lists cannot pass through one -D argument of a custom command.
  string(REPLACE ";" "|" files "${ARG_FILES}")
  file(MAKE_DIRECTORY ${stage})
  add_custom_command(OUTPUT ${archive}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${ARG_FOLDER} -DARCHIVE=${archive}
            -DFILES=${files} -P ${zip_script}
    WORKING_DIRECTORY ${stage}
    DEPENDS ${ARG_FILES} ${zip_script}
    COMMENT "Zipping the bundle resources of ${target}"
    VERBATIM)
  file(CONFIGURE OUTPUT ${embed} CONTENT
"// Generated: the bundle's resource archive, in the section the service framework reads.
__asm__(\".pushsection US_RESOURCES,\\\"a\\\",@progbits\\n\"
        \".incbin \\\"${archive}\\\"\\n\"
        \".popsection\\n\");
")
  set_source_files_properties(${embed} PROPERTIES OBJECT_DEPENDS ${archive})
  target_sources(${target} PRIVATE ${embed} ${archive})
endfunction()

# fyrnis_bundle_exports(<target> SYMBOLS <name>...)
# Exports exactly the named C symbols from the bundle library and nothing
# else, not even the weak template instances that hidden visibility lets
# through, so the framework sees only the bundle's own entry points.
function(fyrnis_bundle_exports target)
  cmake_parse_arguments(ARG "" "" "SYMBOLS" ${ARGN})
  list(JOIN ARG_SYMBOLS ";\n    " symbols)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_exports.map)
  file(CONFIGURE OUTPUT ${script} CONTENT "{\n  global:\n    ${symbols};\n  local: *;\n};\n")
  target_link_options(${target} PRIVATE -Wl,--version-script=${script})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()
