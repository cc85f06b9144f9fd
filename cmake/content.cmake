# Generated content: atlases from content/art/, sound effects from content/audio/sfx/ and music
# from content/audio/music/, written into ${CMAKE_BINARY_DIR}/content. Every output depends on
# its own sources and on the tool that makes it, so only what changed is rebuilt.
set(JF_CONTENT_SOURCE ${CMAKE_SOURCE_DIR}/content)
set(JF_CONTENT_OUT ${CMAKE_BINARY_DIR}/content)
set(JF_CONTENT_WORK ${CMAKE_BINARY_DIR}/content_work)
set(JF_CONTENT_OUTPUTS)

# Art: one atlas per folder under content/art/.
file(GLOB JF_ART_FOLDERS CONFIGURE_DEPENDS LIST_DIRECTORIES true ${JF_CONTENT_SOURCE}/art/*)
foreach(folder IN LISTS JF_ART_FOLDERS)
  if(NOT IS_DIRECTORY ${folder})
    continue()
  endif()
  get_filename_component(name ${folder} NAME)
  file(GLOB_RECURSE svgs CONFIGURE_DEPENDS ${folder}/*.svg ${folder}/atlas.json)
  set(index ${JF_CONTENT_OUT}/atlases/${name}.json)
  add_custom_command(
    OUTPUT ${index}
    COMMAND atlas_packer --in ${folder} --out ${index}
    DEPENDS atlas_packer ${svgs}
    COMMENT "Packing the ${name} atlas"
    VERBATIM)
  list(APPEND JF_CONTENT_OUTPUTS ${index})
endforeach()

# Sound effects: one WAV per parameter file.
file(GLOB JF_SFX_SOURCES CONFIGURE_DEPENDS ${JF_CONTENT_SOURCE}/audio/sfx/*.sfx.json)
foreach(source IN LISTS JF_SFX_SOURCES)
  get_filename_component(file ${source} NAME)
  string(REGEX REPLACE "\\.sfx\\.json$" "" clip ${file})
  set(wav ${JF_CONTENT_OUT}/audio/sfx/${clip}.wav)
  add_custom_command(
    OUTPUT ${wav}
    COMMAND sfx_synth --in ${source} --out ${wav}
    DEPENDS sfx_synth ${source}
    COMMENT "Synthesising the ${clip} sound"
    VERBATIM)
  list(APPEND JF_CONTENT_OUTPUTS ${wav})
endforeach()

add_custom_target(jestfall_content ALL DEPENDS ${JF_CONTENT_OUTPUTS})
