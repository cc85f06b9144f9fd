# Generated content: atlases from content/art/, sound effects from content/audio/sfx/ and music
# from content/audio/music/, written into ${CMAKE_BINARY_DIR}/content. Every output depends on
# its own sources and on the tool that makes it, so only what changed is rebuilt.
set(JF_CONTENT_SOURCE ${CMAKE_SOURCE_DIR}/content)
set(JF_CONTENT_OUT ${CMAKE_BINARY_DIR}/content)
set(JF_CONTENT_WORK ${CMAKE_BINARY_DIR}/content_work)
set(JF_CONTENT_OUTPUTS)

# Art: one atlas per folder under content/art/, rasterised at the folder's own scale and again
# at the pixels per art unit of the common windows, so that sprites at their natural size are
# copied without stretching. The world is drawn at the picture's height / 1000 pixels per art
# unit (0.72 in a 1280 x 720 or 1600 x 720 window, 1.08 at 1920 x 1080 or 2340 x 1080) and the
# game's canvas at the height / 720 (1 and 1.5).
set(JF_ATLAS_SCALES "0.72,1.08,1.5" CACHE STRING "Extra pixels per art unit every atlas is rasterised at")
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
    COMMAND atlas_packer --in ${folder} --out ${index} --scales ${JF_ATLAS_SCALES}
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

# Music: score -> MIDI of two passes and the opening bar of a third -> FluidSynth with the
# General MIDI soundfont -> one seamless loop cut from the second pass -> OGG. The large
# intermediate WAV files are removed again.
file(GLOB JF_MUSIC_SOURCES CONFIGURE_DEPENDS ${JF_CONTENT_SOURCE}/audio/music/*.score.json)
if(JF_MUSIC_SOURCES)
  find_program(JF_FLUIDSYNTH fluidsynth REQUIRED)
  find_program(JF_OGGENC oggenc REQUIRED)
  find_file(JF_GM_SOUNDFONT TimGM6mb.sf2 PATHS /usr/share/sounds/sf2 REQUIRED NO_DEFAULT_PATH)
endif()
foreach(source IN LISTS JF_MUSIC_SOURCES)
  get_filename_component(file ${source} NAME)
  string(REGEX REPLACE "\\.score\\.json$" "" tune ${file})
  set(work ${JF_CONTENT_WORK}/music/${tune})
  set(ogg ${JF_CONTENT_OUT}/audio/music/${tune}.ogg)
  add_custom_command(
    OUTPUT ${ogg}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${JF_CONTENT_WORK}/music ${JF_CONTENT_OUT}/audio/music
    COMMAND music_tool midi --in ${source} --out ${work}.mid --passes 2 --tail-bars 1
    COMMAND ${JF_FLUIDSYNTH} -ni -q -O float -r 44100 -F ${work}_render.wav ${JF_GM_SOUNDFONT} ${work}.mid
    COMMAND music_tool loop --in ${source} --wav ${work}_render.wav --out ${work}_loop.wav
    COMMAND ${JF_OGGENC} -Q -q 4 -o ${ogg} ${work}_loop.wav
    COMMAND ${CMAKE_COMMAND} -E rm -f ${work}_render.wav ${work}_loop.wav
    DEPENDS music_tool ${source}
    COMMENT "Rendering the ${tune} music"
    VERBATIM)
  list(APPEND JF_CONTENT_OUTPUTS ${ogg})
endforeach()

add_custom_target(jestfall_content ALL DEPENDS ${JF_CONTENT_OUTPUTS})
