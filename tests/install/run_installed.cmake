# Installs the build into a fresh prefix and plays a scene with the installed
# grisk-sim, started from another folder, with no content folder named: the
# program must find its content in the prefix by itself.
#   cmake -DBUILD_DIR=<build> -DWORK_DIR=<scratch> -P run_installed.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
  RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${installed})")
endif()
file(WRITE "${WORK_DIR}/play.sim" "load 3\nframes 30\nprint scene\n")
unset(ENV{GRISK_CONTENT_DIR})
execute_process(COMMAND "${prefix}/bin/grisk-sim" --data "${WORK_DIR}/data" "${WORK_DIR}/play.sim"
  WORKING_DIRECTORY "${WORK_DIR}"
  RESULT_VARIABLE played OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(REMOVE_RECURSE "${WORK_DIR}")
if(NOT played EQUAL 0)
  message(FATAL_ERROR "the installed grisk-sim exited with ${played}:\n${out}")
endif()
foreach(want "scene 3" "loaded its baked navmesh")
  string(FIND "${out}" "${want}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the installed game did not print \"${want}\":\n${out}")
  endif()
endforeach()
foreach(fault "cannot read" "none listed" "no sprites listed")
  string(FIND "${out}" "${fault}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the installed game missed some of its content (\"${fault}\"):\n${out}")
  endif()
endforeach()
