# Script mode, run inside the stage folder:
#   cmake -DFOLDER=<name> -DARCHIVE=<zip> -DFILES=<a|b> -P ZipBundleResources.cmake
# Copies the files into ./FOLDER and zips them as "FOLDER/<file name>" entries.
string(REPLACE "|" ";" FILES "${FILES}")
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
set(entries)
foreach(file ${FILES})
  get_filename_component(name ${file} NAME)
  file(COPY_FILE ${file} ${FOLDER}/${name})
  list(APPEND entries ${FOLDER}/${name})
endforeach()
file(REMOVE ${ARCHIVE})
file(ARCHIVE_CREATE OUTPUT ${ARCHIVE} PATHS ${entries} FORMAT zip)
