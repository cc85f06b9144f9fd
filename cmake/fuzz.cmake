# Fuzzing (fuzz/). The entry points are plain functions in a library of their own: the dev
# build runs each over the kept inputs (its crash reproducers and seed corpus) as a CTest test,
# so a regression fails without clang; the fuzz preset (clang, JF_FUZZ) also builds one
# libFuzzer program per entry point, fuzz_<name>. fuzz/README.md says how to run them.
set(JF_FUZZ_TARGETS
  level:Level tileset:Tileset template:Template skeleton:Skeleton
  physics_layers:PhysicsLayers replay:Replay stored_array:StoredArray)

add_library(jestfall_fuzz_targets STATIC ${CMAKE_SOURCE_DIR}/fuzz/fuzz_targets.cpp)
target_include_directories(jestfall_fuzz_targets PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(jestfall_fuzz_targets PRIVATE ${JF_WARNINGS})
target_link_libraries(jestfall_fuzz_targets PUBLIC jestfall_core)
if(TARGET jestfall_content)
  add_dependencies(jestfall_fuzz_targets jestfall_content)
endif()

foreach(pair IN LISTS JF_FUZZ_TARGETS)
  string(REPLACE ":" ";" parts ${pair})
  list(GET parts 0 name)
  list(GET parts 1 entry)
  if(JF_FUZZ)
    add_executable(fuzz_${name} ${CMAKE_SOURCE_DIR}/fuzz/fuzz_main.cpp)
    target_compile_definitions(fuzz_${name} PRIVATE JF_FUZZ_ENTRY=jf::fuzz::Fuzz${entry})
    target_link_libraries(fuzz_${name} PRIVATE jestfall_fuzz_targets)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  endif()
  if(JF_BUILD_TESTS)
    set(folders ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
    if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/fuzz/reproducers/${name})
      list(APPEND folders ${CMAKE_SOURCE_DIR}/fuzz/reproducers/${name})
    endif()
    add_test(NAME fuzz.${name}_kept_inputs COMMAND fuzz_corpus_check ${name} ${folders})
    set_tests_properties(fuzz.${name}_kept_inputs PROPERTIES LABELS content
      ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy" TIMEOUT 300)
  endif()
endforeach()

if(JF_BUILD_TESTS)
  add_executable(fuzz_corpus_check ${CMAKE_SOURCE_DIR}/fuzz/corpus_check.cpp)
  target_compile_options(fuzz_corpus_check PRIVATE ${JF_WARNINGS})
  target_link_libraries(fuzz_corpus_check PRIVATE jestfall_fuzz_targets)
endif()
