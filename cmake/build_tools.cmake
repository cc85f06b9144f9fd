# Shared set-up of the build-time tools under tools/ (included by each tool's CMakeLists.txt).
#
# The tools run in every content build, so they are compiled without the sanitizers: that keeps
# a content build from a clean tree quick. Their tests compile the tools' sources once more, with
# the sanitizers of the build, so the tools' code is still checked by them.
get_property(JF_TOOL_TEST_COMPILE_OPTIONS DIRECTORY PROPERTY COMPILE_OPTIONS)
get_property(JF_TOOL_TEST_LINK_OPTIONS DIRECTORY PROPERTY LINK_OPTIONS)
set_property(DIRECTORY PROPERTY COMPILE_OPTIONS "")
set_property(DIRECTORY PROPERTY LINK_OPTIONS "")
if(JF_BUILD_TESTS)
  find_package(GTest CONFIG REQUIRED)
  include(GoogleTest)
  enable_testing()
endif()

# jf_add_tool_test(<target> SOURCES <tool sources under test> LIBS <libraries>)
# Builds tests/tools/<tool folder>/*.cpp with the given tool sources into one GoogleTest program
# whose tests carry the CTest label "content".
function(jf_add_tool_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT JF_BUILD_TESTS)
    return()
  endif()
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/tools/${folder}/*.cpp)
  if(NOT test_sources)
    return()
  endif()
  add_executable(${target} ${test_sources} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${JF_TOOL_TEST_COMPILE_OPTIONS} ${JF_WARNINGS})
  target_link_options(${target} PRIVATE ${JF_TOOL_TEST_LINK_OPTIONS})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest_main)
  gtest_discover_tests(${target} PROPERTIES LABELS content DISCOVERY_TIMEOUT 60)
endfunction()
