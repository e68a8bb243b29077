# One library per module of the tree, linking only the modules it may use.
# These declarations are the one place the layers are written: the build
# follows them, and scripts/check-layers reads them (to check every include
# and the README's module table).
#
#   grisk_module(<target> <folder> [HEADERS] [LINKS <targets>...] [EXCLUDE <subfolders>...]
#                [NARROW <linked target> <headers>...])
#
# HEADERS: only the include root (the folder's sources are built elsewhere).
# NARROW: of that linked module the folder may include only the headers named
# (checked by scripts/check-layers; the build links the whole module).
#
# A module's headers are reachable only through an include root of its own:
# build/include/<target>/<folder> is a link to the source folder, and that root
# is the only include directory the target passes on. A module that does not
# link another cannot include its headers: a forbidden include fails to build.
function(grisk_module target folder)
  cmake_parse_arguments(M "HEADERS" "" "LINKS;EXCLUDE;NARROW" ${ARGN})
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

# Several modules linked as one, for those that use them all.
#   grisk_group(<target> <modules>...)
function(grisk_group target)
  add_library(${target} INTERFACE)
  target_link_libraries(${target} INTERFACE ${ARGN})
endfunction()

# A library whose include root holds only the headers named, for a module
# that may see a file of another folder and nothing else of it.
#   grisk_headers(<target> HEADERS <headers>... SOURCES <sources>...)
function(grisk_headers target)
  cmake_parse_arguments(H "" "" "HEADERS;SOURCES" ${ARGN})
  set(root "${CMAKE_BINARY_DIR}/include/${target}")
  foreach(header IN LISTS H_HEADERS)
    get_filename_component(dir "${root}/${header}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    if(NOT EXISTS "${root}/${header}")
      file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${header}" "${root}/${header}" SYMBOLIC)
    endif()
  endforeach()
  list(TRANSFORM H_SOURCES PREPEND "${CMAKE_SOURCE_DIR}/")
  add_library(${target} STATIC ${H_SOURCES})
  target_include_directories(${target} PUBLIC "${root}")
endfunction()

# A folder of programs that each link what they need: the modules it may
# include from, for scripts/check-layers (the build itself makes nothing of it).
#   grisk_edges(<folder> LINKS <targets>...)
function(grisk_edges folder)
endfunction()
