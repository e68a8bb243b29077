# Writes MANIFEST into the build's content folder: every file's name relative
# to it, one a line, sorted. The game lists folders from it, since a phone's
# packaged assets cannot be listed. Written only when it changes.
#   cmake -DCONTENT_DIR=<dir> -P write_manifest.cmake
file(GLOB_RECURSE names RELATIVE "${CONTENT_DIR}" LIST_DIRECTORIES false "${CONTENT_DIR}/*")
list(REMOVE_ITEM names MANIFEST)
list(FILTER names EXCLUDE REGEX "\\.part$")
list(SORT names)
list(JOIN names "\n" text)
set(text "${text}\n")
set(manifest "${CONTENT_DIR}/MANIFEST")
if(EXISTS "${manifest}")
  file(READ "${manifest}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${manifest}" "${text}")
