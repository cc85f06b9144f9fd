# One test program per area, each test a CTest test carrying the area's label, so one area
# runs alone with `ctest -L physics`. tests/ mirrors src/; the folder decides the area.
find_package(GTest CONFIG REQUIRED)
include(GoogleTest)

set(JF_TEST_AREAS engine physics render content core level_objects screens services)
set(JF_AREA_engine   platform/engine platform/tween platform/pool platform/events platform/prefs platform/log platform/app)
set(JF_AREA_physics  platform/physics)
set(JF_AREA_render   platform/render platform/ui platform/input platform/audio platform/anim)
set(JF_AREA_content  platform/content content)
set(JF_AREA_core     core)
set(JF_AREA_level_objects level_objects)
set(JF_AREA_screens  screens)
set(JF_AREA_services platform/services services)

foreach(area IN LISTS JF_TEST_AREAS)
  set(sources)
  foreach(dir IN LISTS JF_AREA_${area})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    continue()
  endif()
  add_executable(tests_${area} ${sources})
  target_compile_options(tests_${area} PRIVATE ${JF_WARNINGS})
  target_include_directories(tests_${area} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(tests_${area} PRIVATE jestfall_core GTest::gtest_main GTest::gmock)
  target_compile_definitions(tests_${area} PRIVATE JF_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(TARGET jestfall_content)
    add_dependencies(tests_${area} jestfall_content)
  endif()
  add_dependencies(tests_${area} jestfall)
  gtest_discover_tests(tests_${area}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    PROPERTIES LABELS ${area} ENVIRONMENT "SDL_VIDEODRIVER=offscreen"
    DISCOVERY_TIMEOUT 60)
endforeach()

# Whole-program checks that run the game binary itself live in tests/cli.cmake.
if(EXISTS ${CMAKE_SOURCE_DIR}/tests/cli.cmake)
  include(${CMAKE_SOURCE_DIR}/tests/cli.cmake)
endif()
