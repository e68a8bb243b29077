# The window program's own test: it runs grisk under a virtual X display with
# Mesa's software GL and looks at the pictures it saves. Without xvfb-run it
# is built but not registered.
find_package(GTest REQUIRED)
# Every test file beside this one but the screenshot tour, a program of its own (below).
file(GLOB GRISK_WINDOW_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.cpp")
list(FILTER GRISK_WINDOW_TEST_SOURCES EXCLUDE REGEX ".*/screenshots_test\\.cpp$")
add_executable(grisk_window_tests ${GRISK_WINDOW_TEST_SOURCES})
target_link_libraries(grisk_window_tests PRIVATE grisk_test_support grisk_window grisk_app grisk_scenes GTest::gtest GTest::gtest_main)
target_compile_definitions(grisk_window_tests PRIVATE GRISK_WINDOW_PATH="$<TARGET_FILE:grisk>")
add_dependencies(grisk_window_tests grisk)
# The README's pictures, played in-process and drawn at full size; a program of
# its own so its window is the only one in its process.
add_executable(grisk_screenshot_tests "${CMAKE_CURRENT_LIST_DIR}/screenshots_test.cpp")
target_link_libraries(grisk_screenshot_tests PRIVATE grisk_test_support grisk_window grisk_app grisk_scenes GTest::gtest GTest::gtest_main)
# It draws what the game loads from the content folder, the made models among it.
add_dependencies(grisk_screenshot_tests grisk_content grisk_models)
# The controls as a player works them: the window program's loop on a real
# window, fed events through SDL's queue; a program of its own, for its window.
add_executable(grisk_window_controls_tests "${CMAKE_CURRENT_LIST_DIR}/controls/controls_test.cpp")
target_link_libraries(grisk_window_controls_tests PRIVATE grisk_test_support grisk_window grisk_app grisk_scenes GTest::gtest GTest::gtest_main)
add_dependencies(grisk_window_controls_tests grisk_content grisk_models)
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  add_test(NAME grisk_window_tests
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1600x900x24" $<TARGET_FILE:grisk_window_tests>)
  set_tests_properties(grisk_window_tests PROPERTIES TIMEOUT ${GRISK_TEST_TIMEOUT} ENVIRONMENT
    "LIBGL_ALWAYS_SOFTWARE=1;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan_suppressions.txt")
  add_test(NAME grisk_screenshot_tests
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1600x900x24" $<TARGET_FILE:grisk_screenshot_tests>)
  add_test(NAME grisk_window_controls_tests
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1600x900x24" $<TARGET_FILE:grisk_window_controls_tests>)
  set_tests_properties(grisk_window_controls_tests PROPERTIES TIMEOUT ${GRISK_TEST_TIMEOUT} ENVIRONMENT
    "LIBGL_ALWAYS_SOFTWARE=1;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan_suppressions.txt")
  # GRISK_SCREENSHOT_DIR is left unset: the suite never writes into the tree.
  set_tests_properties(grisk_screenshot_tests PROPERTIES TIMEOUT ${GRISK_TEST_TIMEOUT} ENVIRONMENT
    "LIBGL_ALWAYS_SOFTWARE=1;GRISK_SCREENSHOT_DIR=;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan_suppressions.txt")
endif()
