# One library per module of the tree, linking only the modules it may use.
#
#   grisk_module(<target> <folder> [HEADERS] [LINKS <targets>...] [EXCLUDE <subfolders>...])
#
# HEADERS: only the include root (the folder's sources are built elsewhere).
#
# A module's headers are reachable only through an include root of its own:
# build/include/<target>/<folder> is a link to the source folder, and that root
# is the only include directory the target passes on. A module that does not
# link another cannot include its headers: a forbidden include fails to build.
function(grisk_module target folder)
  cmake_parse_arguments(M "HEADERS" "" "LINKS;EXCLUDE" ${ARGN})
  set(src "${CMAKE_SOURCE_DIR}/${folder}")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${src}/*.cpp")
  foreach(sub IN LISTS M_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${src}/${sub}/")
  endforeach()

  set(root "${CMAKE_BINARY_DIR}/include/${target}")
  get_filename_component(parent "${root}/${folder}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  if(NOT EXISTS "${root}/${folder}")
    file(CREATE_LINK "${src}" "${root}/${folder}" SYMBOLIC)
  endif()

  if(sources AND NOT M_HEADERS)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${root}")
    target_link_libraries(${target} PUBLIC ${M_LINKS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${root}")
    target_link_libraries(${target} INTERFACE ${M_LINKS})
  endif()
endfunction()
