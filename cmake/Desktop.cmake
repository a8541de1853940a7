# Desktop backend checks: a screenshot test under xvfb-run (CTest label "desktop") and the frame-budget
# timed run. Both link the desktop backend without the game. Included at the end of the top-level
# CMakeLists.txt (tests/CMakeLists.txt keeps tests/desktop out of the headless test binary).
if(NOT VOLTISLE_DESKTOP OR NOT TARGET voltisle_desktop)
  return()
endif()

# The frame-budget run (not a test): showcase with and without 500 instanced buildings, 2,000 widgets.
add_executable(voltisle_frame_budget ${CMAKE_SOURCE_DIR}/tests/desktop/FrameBudget.cpp)
target_link_libraries(voltisle_frame_budget PRIVATE voltisle_desktop PkgConfig::STB)

# The weather's timed run (not a test): the game's frame dry and in a storm at full strength.
add_executable(voltisle_weather_frames ${CMAKE_SOURCE_DIR}/bench/desktop/WeatherFrames.cpp)
target_link_libraries(voltisle_weather_frames PRIVATE ${VOLTISLE_LINK_ALL} "$<LINK_LIBRARY:WHOLE_ARCHIVE,voltisle_desktop>")

# The options' timed run (not a test): the game's frame at the lowest and highest graphics settings and at
# render scale 50 %, on the island with 200 buildings.
add_executable(voltisle_graphics_frames ${CMAKE_SOURCE_DIR}/bench/desktop/GraphicsFrames.cpp)
target_link_libraries(voltisle_graphics_frames PRIVATE ${VOLTISLE_LINK_ALL} "$<LINK_LIBRARY:WHOLE_ARCHIVE,voltisle_desktop>")

# The island's frames pass by pass (not a test): 200 buildings and their cables, ./build.sh bench runs it.
add_executable(voltisle_island_bench ${CMAKE_SOURCE_DIR}/bench/desktop/IslandFrames.cpp)
target_link_libraries(voltisle_island_bench PRIVATE ${VOLTISLE_LINK_ALL} "$<LINK_LIBRARY:WHOLE_ARCHIVE,voltisle_desktop>"
                      PkgConfig::STB)

if(VOLTISLE_TESTS)
  find_package(GTest CONFIG REQUIRED)
  file(GLOB _voltisle_desktop_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/desktop/*Test.cpp)
  add_executable(voltisle_desktop_tests ${_voltisle_desktop_tests})
  target_include_directories(voltisle_desktop_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(voltisle_desktop_tests PRIVATE voltisle_desktop PkgConfig::STB
                        SDL2::SDL2 OpenAL::OpenAL GTest::gtest GTest::gtest_main)
  # One CTest entry: the whole binary under xvfb-run; exit code 77 (no xvfb-run) counts as skipped.
  add_test(NAME desktop.screenshot
           COMMAND ${CMAKE_SOURCE_DIR}/tests/desktop/run_under_xvfb.sh $<TARGET_FILE:voltisle_desktop_tests>)
  set_tests_properties(desktop.screenshot PROPERTIES
    LABELS desktop
    SKIP_RETURN_CODE 77
    TIMEOUT 300
    ENVIRONMENT "LP_NUM_THREADS=2;ALSOFT_DRIVERS=null;ASAN_OPTIONS=detect_leaks=0;VOLTISLE_TEST=1")
endif()

if(VOLTISLE_TESTS)
  # The window game ended by the machine: a second copy, SIGHUP, and its X server killed while loading and
  # while playing (3 rounds here; tests/desktop/window_ends_test.sh GAME INSPECTOR ROUNDS runs more).
  add_test(NAME desktop.window_ends
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/desktop/window_ends_test.sh $<TARGET_FILE:voltisle>
                   $<TARGET_FILE:voltisle-save> 3)
  # Run alone: its rounds kill an X server at chosen moments of the loading screen, and a machine busy with
  # the rest of the suite moves those moments about.
  set_tests_properties(desktop.window_ends PROPERTIES
    LABELS "desktop;slow"
    RUN_SERIAL TRUE
    SKIP_RETURN_CODE 77
    TIMEOUT 400
    ENVIRONMENT "LP_NUM_THREADS=2;ALSOFT_DRIVERS=null;ASAN_OPTIONS=detect_leaks=0")
endif()
