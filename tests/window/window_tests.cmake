# The window program's own test: it runs grisk under a virtual X display with
# Mesa's software GL and looks at the pictures it saves. Without xvfb-run it
# is built but not registered.
find_package(GTest REQUIRED)
add_executable(grisk_window_tests "${CMAKE_CURRENT_LIST_DIR}/window_test.cpp" "${CMAKE_CURRENT_LIST_DIR}/gamepad_test.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/lighting_test.cpp" "${CMAKE_CURRENT_LIST_DIR}/story_look_test.cpp")
target_link_libraries(grisk_window_tests PRIVATE grisk_test_support grisk_window grisk_app grisk_scenes GTest::gtest GTest::gtest_main)
target_compile_definitions(grisk_window_tests PRIVATE GRISK_WINDOW_PATH="$<TARGET_FILE:grisk>")
add_dependencies(grisk_window_tests grisk)
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  add_test(NAME grisk_window_tests
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x720x24" $<TARGET_FILE:grisk_window_tests>)
  set_tests_properties(grisk_window_tests PROPERTIES TIMEOUT 300 ENVIRONMENT
    "LIBGL_ALWAYS_SOFTWARE=1;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan_suppressions.txt")
endif()
