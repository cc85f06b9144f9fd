# Whole-program checks: the game binary itself, as a player, a level designer or CI runs it.
# Each run gets a fresh data directory in the build tree.

set(JF_GAME $<TARGET_FILE:jestfall>)
set(JF_RUNS ${CMAKE_BINARY_DIR}/test_runs)
set(JF_ENV "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")

function(jf_cli_test name label pass_regex script)
  add_test(NAME ${name} COMMAND sh -c "${script}" WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(${name} PROPERTIES LABELS ${label} ENVIRONMENT "${JF_ENV}")
  if(pass_regex)
    set_tests_properties(${name} PROPERTIES PASS_REGULAR_EXPRESSION "${pass_regex}")
  endif()
endfunction()

# Every level map's solution replay wins it; a level without one fails here as in the content
# check. The number is read by the level naming rule, level_NN.tmj; a map that breaks the rule
# is the content check's to report.
file(GLOB JF_LEVEL_MAPS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/levels/*.tmj)
set(JF_LEVEL_COUNT 0)
foreach(map IN LISTS JF_LEVEL_MAPS)
  get_filename_component(level ${map} NAME_WE)
  if(NOT level MATCHES "^level_0*([1-9][0-9]*)$")
    continue()
  endif()
  math(EXPR JF_LEVEL_COUNT "${JF_LEVEL_COUNT} + 1")
  set(number ${CMAKE_MATCH_1})
  set(replay ${CMAKE_SOURCE_DIR}/content/levels/${level}.replay)
  jf_cli_test(cli.${level}_replay_wins core "\"outcome\":\"won\""
    "test -f ${replay} || { echo 'content/levels/${level}.tmj has no solution replay'; exit 1; }; rm -rf ${JF_RUNS}/${level} && ${JF_GAME} --headless --level ${number} --replay ${replay} --max-seconds 60 --data-dir ${JF_RUNS}/${level}")
endforeach()

# The ground before the third level's flag is only a picture: trusting it is a death.
jf_cli_test(cli.level_03_fake_floor_kills core "\"outcome\":\"lost\""
  "rm -rf ${JF_RUNS}/fake_floor && mkdir -p ${JF_RUNS} && sed '$d' content/levels/level_03.replay > ${JF_RUNS}/fake_floor.replay && ${JF_GAME} --headless --level 3 --replay ${JF_RUNS}/fake_floor.replay --max-seconds 60 --data-dir ${JF_RUNS}/fake_floor")

# One start on a fresh data directory stores exactly the first-run values.
jf_cli_test(cli.first_run_prefs core
  "^\\{\"IsFirstPlay\":1,\"LevelPlay\":1,\"LevelUnlock\":\"AQEAAAA=\",\"LevelWin\":\"AQ==\",\"Music\":1,\"SkinUnlock\":\"AQAAAAA=\",\"SoundFx\":1,\"TimeShowAds\":45.0\\}"
  "rm -rf ${JF_RUNS}/first && ${JF_GAME} --headless --max-seconds 1 --data-dir ${JF_RUNS}/first > /dev/null 2>&1 && ${JF_GAME} --prefs --data-dir ${JF_RUNS}/first")

# The content check passes on the shipped content and names the field of a broken copy.
jf_cli_test(cli.check_content_passes content "is sound" "${JF_GAME} --check-content")
jf_cli_test(cli.check_content_names_broken_field content
  "flag_goal.json: object \"FlagGoal\", component \"BoxCollider2D\", field \"isTrigger\": expected true or false"
  "rm -rf ${JF_RUNS}/broken && mkdir -p ${JF_RUNS} && cp -r content ${JF_RUNS}/broken && sed -i 's/\"isTrigger\": true/\"isTrigger\": \"yes\"/' ${JF_RUNS}/broken/prefabs/flag_goal.json && ! ${JF_GAME} --check-content ${JF_RUNS}/broken")

# One bad field is one message at its file; each level that uses the broken template (the
# levels that place a flag; a goal pipe ends the others) says so in one short line.
set(JF_ONE_FAULT_LINES "[^\n]*flag_goal.json[^\n]*expected true or false[^\n]*\n")
set(JF_ONE_FAULT_COUNT 1)
foreach(map IN LISTS JF_LEVEL_MAPS)
  get_filename_component(level ${map} NAME_WE)
  file(READ ${map} map_text)
  string(FIND "${map_text}" "\"flag_goal\"" flag_at)
  if(level MATCHES "^level_0*[1-9][0-9]*$" AND NOT flag_at EQUAL -1)
    string(APPEND JF_ONE_FAULT_LINES "[^\n]*${level}.tmj[^\n]*has errors\n")
    math(EXPR JF_ONE_FAULT_COUNT "${JF_ONE_FAULT_COUNT} + 1")
  endif()
endforeach()
jf_cli_test(cli.check_content_one_fault_one_message content
  "${JF_ONE_FAULT_LINES}${JF_ONE_FAULT_COUNT} problems in "
  "rm -rf ${JF_RUNS}/one_fault && mkdir -p ${JF_RUNS} && cp -r content ${JF_RUNS}/one_fault && sed -i 's/\"isTrigger\": true/\"isTrigger\": \"yes\"/' ${JF_RUNS}/one_fault/prefabs/flag_goal.json && ! ${JF_GAME} --check-content ${JF_RUNS}/one_fault")

# A pit left open names the level and its columns.
jf_cli_test(cli.check_content_names_open_pit content
  "level_02.tmj: the pit at columns 16 to 18 \\(x 16 to 19\\) is not closed by a deadly area"
  "rm -rf ${JF_RUNS}/open_pit && mkdir -p ${JF_RUNS} && cp -r content ${JF_RUNS}/open_pit && sed -i 's/\"x\": 1024,/\"x\": 1280,/' ${JF_RUNS}/open_pit/levels/level_02.tmj && ! ${JF_GAME} --check-content ${JF_RUNS}/open_pit")

# What a player sees two seconds after start, as a PNG.
jf_cli_test(cli.headless_screenshot render ""
  "rm -rf ${JF_RUNS}/shot && mkdir -p ${CMAKE_BINARY_DIR}/screenshots && ${JF_GAME} --headless --screenshot ${CMAKE_BINARY_DIR}/screenshots/start_at_2s.png --at 2 --data-dir ${JF_RUNS}/shot && test -s ${CMAKE_BINARY_DIR}/screenshots/start_at_2s.png")

# The HUD over the first level on a desktop window and on two phone shapes, as PNGs to look at.
jf_cli_test(cli.hud_screenshots render ""
  "rm -rf ${JF_RUNS}/hud_shots && mkdir -p ${CMAKE_BINARY_DIR}/screenshots && for size in 1280x720 2340x1080 1600x720; do ${JF_GAME} --headless --level 1 --size $size --screenshot ${CMAKE_BINARY_DIR}/screenshots/hud_$size.png --at 1.5 --data-dir ${JF_RUNS}/hud_shots > /dev/null && test -s ${CMAKE_BINARY_DIR}/screenshots/hud_$size.png || exit 1; done")

# The real game window under a virtual X server: opens, draws frames and closes cleanly.
find_program(JF_XVFB_RUN xvfb-run)
if(JF_XVFB_RUN)
  add_test(NAME cli.window_under_xvfb
    COMMAND sh -c "rm -rf ${JF_RUNS}/window && ${JF_XVFB_RUN} -a -s '-screen 0 1280x720x24' ${JF_GAME} --windowed --mute --level 1 --max-seconds 3 --data-dir ${JF_RUNS}/window"
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  # The X client libraries (D-Bus, Mesa's GL) keep allocations to the end of the process that
  # the leak checker reports; our own code's leaks are checked by every other test.
  set_tests_properties(cli.window_under_xvfb PROPERTIES LABELS render
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0" TIMEOUT 60)

  # Two fingers on the HUD of a real window, through SDL's own event queue.
  add_executable(tests_touch_window ${CMAKE_SOURCE_DIR}/tests/window/touch_window_test.cpp)
  target_compile_options(tests_touch_window PRIVATE ${JF_WARNINGS})
  target_include_directories(tests_touch_window PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(tests_touch_window PRIVATE jestfall_core GTest::gtest_main)
  if(TARGET jestfall_content)
    add_dependencies(tests_touch_window jestfall_content)
  endif()
  add_test(NAME window.two_fingers_under_xvfb
    COMMAND ${JF_XVFB_RUN} -a -s "-screen 0 1280x720x24" $<TARGET_FILE:tests_touch_window>
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(window.two_fingers_under_xvfb PROPERTIES LABELS screens
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0" TIMEOUT 60)

  # The house advertisements over the game in a real window, closed by Escape, a finger and the
  # mouse; the PNGs are left in build/<preset>/screenshots to look at.
  add_executable(tests_ad_window ${CMAKE_SOURCE_DIR}/tests/window/ad_window_test.cpp)
  target_compile_options(tests_ad_window PRIVATE ${JF_WARNINGS})
  target_include_directories(tests_ad_window PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(tests_ad_window PRIVATE jestfall_core GTest::gtest_main)
  if(TARGET jestfall_content)
    add_dependencies(tests_ad_window jestfall_content)
  endif()
  add_test(NAME window.house_ads_under_xvfb
    COMMAND sh -c "mkdir -p ${CMAKE_BINARY_DIR}/screenshots && ${JF_XVFB_RUN} -a -s '-screen 0 1280x720x24' $<TARGET_FILE:tests_ad_window>"
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(window.house_ads_under_xvfb PROPERTIES LABELS services
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0;JF_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots" TIMEOUT 90)

  # The road through every screen in a real window by mouse clicks at the buttons, on a desktop
  # and a phone-shaped window; the PNGs are left in build/<preset>/screenshots to look at.
  add_executable(tests_walk_window ${CMAKE_SOURCE_DIR}/tests/window/walk_window_test.cpp)
  target_compile_options(tests_walk_window PRIVATE ${JF_WARNINGS})
  target_include_directories(tests_walk_window PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(tests_walk_window PRIVATE jestfall_core GTest::gtest_main)
  if(TARGET jestfall_content)
    add_dependencies(tests_walk_window jestfall_content)
  endif()
  add_test(NAME window.walk_through_the_screens_under_xvfb
    COMMAND sh -c "mkdir -p ${CMAKE_BINARY_DIR}/screenshots && ${JF_XVFB_RUN} -a -s '-screen 0 2560x1440x24' $<TARGET_FILE:tests_walk_window>"
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(window.walk_through_the_screens_under_xvfb PROPERTIES LABELS screens
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0;JF_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots" TIMEOUT 400)
endif()

# A level start is logged to the analytics file of the data directory.
jf_cli_test(cli.level_start_analytics core "\"event\":\"game_play_level_1\".*\"event\":\"play_character_gorvin\""
  "rm -rf ${JF_RUNS}/analytics && ${JF_GAME} --headless --level 1 --max-seconds 1 --data-dir ${JF_RUNS}/analytics > /dev/null && cat ${JF_RUNS}/analytics/analytics.jsonl")

# One run's analytics file holds the app-open event, then the level start with its level.
jf_cli_test(cli.run_analytics_app_open_and_level core
  "^\\{\"event\":\"app_open\",\"t\":[0-9.]+\\}\n\\{\"event\":\"game_play_level_2\",\"level\":2,\"t\":[0-9.]+\\}\n\\{\"event\":\"play_character_gorvin\",\"level\":2,\"t\":[0-9.]+\\}\n$"
  "rm -rf ${JF_RUNS}/run_analytics && ${JF_GAME} --headless --level 2 --max-seconds 1 --data-dir ${JF_RUNS}/run_analytics > /dev/null 2>&1 && cat ${JF_RUNS}/run_analytics/analytics.jsonl")

# The remote configuration of the data directory sets the interstitial interval.
jf_cli_test(cli.remote_config_file_sets_interval core "\"TimeShowAds\":30.0"
  "rm -rf ${JF_RUNS}/remote_file && mkdir -p ${JF_RUNS}/remote_file && echo '{\"values\": {\"TimeOffsetShowAds\": 30}}' > ${JF_RUNS}/remote_file/remote.json && ${JF_GAME} --headless --max-seconds 1 --data-dir ${JF_RUNS}/remote_file > /dev/null 2>&1 && ${JF_GAME} --prefs --data-dir ${JF_RUNS}/remote_file")

# Without --level the game opens at the home screen: a replay presses Play and the first level's
# button by their paths, the level that button starts is the run's, and --record writes the two
# presses as clicks.
jf_cli_test(cli.home_screen_leads_into_level_1 screens
  "\"level\":1,.*click Canvas:Home/BtnPlay.*click Canvas:LevelSelectUI/Pages/Page0/Level1"
  "rm -rf ${JF_RUNS}/menus && mkdir -p ${JF_RUNS}/menus && printf '0.2 click Home:BtnPlay\\n0.6 click LevelSelectUI/Pages/Page0/Level1\\n' > ${JF_RUNS}/menus/menus.replay && ${JF_GAME} --headless --replay ${JF_RUNS}/menus/menus.replay --record ${JF_RUNS}/menus/recorded.replay --max-seconds 3 --data-dir ${JF_RUNS}/menus/data && grep click ${JF_RUNS}/menus/recorded.replay")

# A newcomer's first minute from the home screen: Play, level 1's button, its solution; the win
# screen stays open over the level, with the win stored and its two keys paid.
jf_cli_test(cli.walk_from_home_through_level_1 screens "\"level\":1,\"outcome\":\"won\".*\"Key\":2,\"LevelPlay\":1,\"LevelUnlock\":\"AQEAAAA=\",\"LevelWin\":\"AQEAAAA=\""
  "tests/screens/walk_from_home.sh ${JF_GAME} content ${JF_RUNS}/walk_from_home")

# The whole road through the screens by button paths (tests/screens/walk_through.sh): after it
# the settings hold the free key's video (Nekoshi earned and worn), exactly one win of level 1,
# its two keys and the free one less the one that unlocked level 2, level 2 as the level played
# and one death; the lose screen's replay plays level 2 again, and every level starts with
# Nekoshi.
jf_cli_test(cli.walk_through_the_screens screens
  "\"level\":2,\"outcome\":\"timeout\".*\n\\{\"AmountDie\":1,\"IsFirstPlay\":1,\"Key\":2,\"LevelPlay\":2,\"LevelUnlock\":\"AQEAAAACAAAA\",\"LevelWin\":\"AQEAAAA=\",\"Music\":1,\"SkinUnlock\":\"AQAAAAABAAAA\",\"SkinUsing\":1,\"SoundFx\":1,\"TimeShowAds\":45.0,\"WatchAds\":1\\}\n\"event\":\"play_character_nekoshi\"\n\"event\":\"play_character_nekoshi\"\n\"event\":\"play_character_nekoshi\"\n$"
  "tests/screens/walk_through.sh ${JF_GAME} content ${JF_RUNS}/walk_through")

# A headless level run ends once its win screen has done its work: the settings then hold the
# win and the two keys it paid, and a second win of the same level pays nothing more.
jf_cli_test(cli.won_level_is_stored_with_its_keys screens "\"Key\":2,\"LevelPlay\":1,\"LevelUnlock\":\"AQEAAAA=\",\"LevelWin\":\"AQEAAAA=\""
  "rm -rf ${JF_RUNS}/won_stored && ${JF_GAME} --headless --level 1 --replay content/levels/level_01.replay --data-dir ${JF_RUNS}/won_stored > /dev/null && ${JF_GAME} --headless --level 1 --replay content/levels/level_01.replay --data-dir ${JF_RUNS}/won_stored > /dev/null && ${JF_GAME} --prefs --data-dir ${JF_RUNS}/won_stored")

# What --record writes while the first level is played wins it again when replayed.
jf_cli_test(cli.recording_replays_to_a_win core "\"outcome\":\"won\""
  "rm -rf ${JF_RUNS}/record ${JF_RUNS}/replayed && mkdir -p ${JF_RUNS} && ${JF_GAME} --headless --level 1 --replay content/levels/level_01.replay --record ${JF_RUNS}/recorded.replay --data-dir ${JF_RUNS}/record > /dev/null && ${JF_GAME} --headless --level 1 --replay ${JF_RUNS}/recorded.replay --data-dir ${JF_RUNS}/replayed")

# --prefs only reads. A data folder that does not exist prints {} and is not made; a healthy
# one keeps exactly its files and bytes; a damaged database or a folder in its place is an
# error that leaves it as it was.
jf_cli_test(cli.prefs_makes_no_folder core "^\\{\\}\nprefs made nothing"
  "rm -rf ${JF_RUNS}/prefs_none && ${JF_GAME} --prefs --data-dir ${JF_RUNS}/prefs_none/jestfall && test ! -e ${JF_RUNS}/prefs_none && echo prefs made nothing")
jf_cli_test(cli.prefs_leaves_the_folder_as_it_was core "\"IsFirstPlay\":1.*prefs left the folder as it was"
  "D=${JF_RUNS}/prefs_same && rm -rf $D $D.before && ${JF_GAME} --headless --max-seconds 1 --data-dir $D > /dev/null && (cd $D && ls -A && cksum *) > $D.before && ${JF_GAME} --prefs --data-dir $D && (cd $D && ls -A && cksum *) | cmp - $D.before && echo prefs left the folder as it was")
jf_cli_test(cli.prefs_reports_a_damaged_database core "settings database [^\n]*/settings.db is damaged: file is not a database\n.*prefs left the damaged file"
  "D=${JF_RUNS}/prefs_damaged && rm -rf $D && mkdir -p $D && printf 'these bytes were never a settings database' > $D/settings.db && cp $D/settings.db $D.copy && ! ${JF_GAME} --prefs --data-dir $D && cmp $D/settings.db $D.copy && test \"$(ls -A $D)\" = settings.db && echo prefs left the damaged file")
jf_cli_test(cli.prefs_reports_a_folder_in_place core "settings database [^\n]*/settings.db cannot be read: [^\n]*Is a directory.*prefs left the folder"
  "D=${JF_RUNS}/prefs_folder && rm -rf $D && mkdir -p $D/settings.db/kept && ! ${JF_GAME} --prefs --data-dir $D && test -d $D/settings.db/kept && echo prefs left the folder")

# A start on a database that cannot be opened plays on in memory and leaves it alone.
jf_cli_test(cli.unopenable_prefs_play_in_memory core "settings database [^\n]*/settings.db cannot be opened[^\n]*in memory only.*\"outcome\".*start left the folder"
  "D=${JF_RUNS}/prefs_unopenable && rm -rf $D && mkdir -p $D/settings.db/kept && ${JF_GAME} --headless --level 1 --max-seconds 1 --data-dir $D && test -d $D/settings.db/kept && echo start left the folder")

# --- Runs, the window and the command line -------------------------------------------------
# Copies of the content that a designer might have, each with one change.
set(JF_COPY "rm -rf ${JF_RUNS}/copies/NAME && mkdir -p ${JF_RUNS}/copies && cp -r content ${JF_RUNS}/copies/NAME")

# What is drawn never changes what is played: the trace of a run is the same byte for byte
# with and without a picture, and with two runs at once on one core (where taskset exists).
find_program(JF_TASKSET taskset)
if(JF_TASKSET)
  set(JF_ONE_CORE "${JF_TASKSET} -c 0")
else()
  set(JF_ONE_CORE "")
endif()
set(JF_SAME_RUN "${JF_GAME} --headless --level 1 --replay ${CMAKE_SOURCE_DIR}/content/levels/level_01.replay")
jf_cli_test(cli.headless_trace_same_with_picture_and_on_one_core core ""
  "rm -rf ${JF_RUNS}/same && mkdir -p ${JF_RUNS}/same && cd ${JF_RUNS}/same \
   && ${JF_SAME_RUN} --trace plain.jsonl --data-dir a > plain.out \
   && ${JF_SAME_RUN} --trace shot.jsonl --screenshot shot.png --at 3 --data-dir b > shot.out \
   && { ${JF_ONE_CORE} ${JF_SAME_RUN} --trace one.jsonl --data-dir c > one.out & } \
   && ${JF_ONE_CORE} ${JF_SAME_RUN} --trace two.jsonl --screenshot two.png --at 5 --data-dir d > two.out && wait \
   && grep -q '\"outcome\":\"won\"' plain.out && test -s shot.png && test -s two.png \
   && for run in shot one two\ndo cmp plain.jsonl $run.jsonl && cmp plain.out $run.out || exit 1\ndone")

# A picture ends a headless run unless a replay or a time limit asks for more; a picture after
# the end of the run is an error, not a silent success.
jf_cli_test(cli.headless_picture_ends_the_run core ""
  "rm -rf ${JF_RUNS}/picture && mkdir -p ${JF_RUNS}/picture && cd ${JF_RUNS}/picture && ${JF_GAME} --headless --level 1 --screenshot at2.png --at 2 --trace at2.jsonl --data-dir a > at2.out && test -s at2.png && grep -q '\"outcome\":\"timeout\"' at2.out && tail -n 1 at2.jsonl | grep -q '\"t\":1\\.[5-9]' && ! ${JF_GAME} --headless --level 1 --replay ${CMAKE_SOURCE_DIR}/content/levels/level_01.replay --screenshot late.png --at 50 --data-dir b 2> late.err > late.out && grep -q 'before the screenshot at --at 50' late.err && grep -q '\"outcome\":\"won\"' late.out && test ! -e late.png && ! ${JF_GAME} --headless --screenshot never.png --at 30 --max-seconds 10 2> never.err && grep -q 'after the end of the run' never.err")

# A level that is not there (the one after the last shipped level) is reported by the number
# asked for.
math(EXPR JF_MISSING_LEVEL "${JF_LEVEL_COUNT} + 1")
jf_cli_test(cli.missing_level_reports_its_number core ""
  "rm -rf ${JF_RUNS}/missing && ! ${JF_GAME} --headless --level ${JF_MISSING_LEVEL} --data-dir ${JF_RUNS}/missing > ${JF_RUNS}/missing.out && grep -q '\"level\":${JF_MISSING_LEVEL},\"outcome\":\"missing\"' ${JF_RUNS}/missing.out")

# Broken content ends a headless run at once with status 1, naming the field, instead of a
# loading screen that never ends and a run that times out as if all were well: a template
# that the levels use leaves them out of the game, a broken game scene stops it from starting.
string(REPLACE NAME broken_template JF_COPY_BROKEN_TEMPLATE "${JF_COPY}")
jf_cli_test(cli.broken_template_stops_the_run content ""
  "${JF_COPY_BROKEN_TEMPLATE} && cd ${JF_RUNS}/copies \
   && sed -i 's/\"isTrigger\": true/\"isTrigger\": \"yes\"/' broken_template/prefabs/flag_goal.json \
   && ! ${JF_GAME} --headless --level 1 --max-seconds 60 --content-dir broken_template --data-dir broken_template.data > broken_template.out 2> broken_template.err \
   && grep -q 'flag_goal.json: object \"FlagGoal\", component \"BoxCollider2D\", field \"isTrigger\"' broken_template.err \
   && grep -q 'level 1 could not be loaded' broken_template.err && grep -q '\"level\":1,\"outcome\":\"broken\"' broken_template.out")
string(REPLACE NAME broken_scene JF_COPY_BROKEN_SCENE "${JF_COPY}")
jf_cli_test(cli.broken_game_scene_stops_the_run content ""
  "${JF_COPY_BROKEN_SCENE} && cd ${JF_RUNS}/copies \
   && sed -i 's/\"orthographicSize\": 5.0/\"orthographicSize\": \"five\"/' broken_scene/scenes/game.json \
   && ! ${JF_GAME} --headless --level 1 --max-seconds 60 --content-dir broken_scene --data-dir broken_scene.data > broken_scene.out 2> broken_scene.err \
   && grep -q 'game.json: object \"Main Camera\", component \"Camera\", field \"orthographicSize\"' broken_scene.err \
   && grep -q 'The game cannot start' broken_scene.err && tail -n 1 broken_scene.err | grep -q '(1 problem)' \
   && grep -q '\"outcome\":\"broken\"' broken_scene.out")

# A level whose map is broken, or missing from the game scene, is reported by its number and
# stops the run; the other levels still play.
string(REPLACE NAME broken_level JF_COPY_BROKEN_LEVEL "${JF_COPY}")
jf_cli_test(cli.broken_level_is_reported core ""
  "${JF_COPY_BROKEN_LEVEL} && cd ${JF_RUNS}/copies && sed -i 's/\"level_02\"/null/' broken_level/scenes/game.json && ! ${JF_GAME} --headless --level 2 --content-dir broken_level --data-dir broken_level.a > broken_level.out 2> broken_level.err && grep -q '\"level\":2,\"outcome\":\"broken\"' broken_level.out && grep -q 'level 2 could not be loaded' broken_level.err && ${JF_GAME} --headless --level 3 --replay ${CMAKE_SOURCE_DIR}/content/levels/level_03.replay --content-dir broken_level --data-dir broken_level.b | grep -q '\"outcome\":\"won\"'")
string(REPLACE NAME broken_map JF_COPY_BROKEN_MAP "${JF_COPY}")
jf_cli_test(cli.broken_level_map_is_named core ""
  "${JF_COPY_BROKEN_MAP} && cd ${JF_RUNS}/copies && sed -i 's/\"value\": \"3, 1.5, -10\"/\"value\": \"three\"/' broken_map/levels/level_02.tmj && ! ${JF_GAME} --headless --level 2 --max-seconds 60 --content-dir broken_map --data-dir broken_map.data > broken_map.out 2> broken_map.err && grep -q 'level_02.tmj' broken_map.err && grep -q 'offsetCam' broken_map.err && grep -q '\"level\":2,\"outcome\":\"broken\"' broken_map.out \
   && ${JF_GAME} --headless --level 3 --replay ${CMAKE_SOURCE_DIR}/content/levels/level_03.replay --content-dir broken_map --data-dir broken_map.b | grep -q '\"outcome\":\"won\"'")

# A designer's copy of the content is played, checked and pictured with the same binary: here
# its second level is a copy of the first, which the first level's replay wins.
string(REPLACE NAME designer JF_COPY_DESIGNER "${JF_COPY}")
jf_cli_test(cli.content_dir_plays_its_own_levels content ""
  "${JF_COPY_DESIGNER} && cd ${JF_RUNS}/copies && cp designer/levels/level_01.tmj designer/levels/level_02.tmj && ${JF_GAME} --headless --level 2 --replay ${CMAKE_SOURCE_DIR}/content/levels/level_01.replay --content-dir designer --data-dir designer.a | grep -q '\"level\":2,\"outcome\":\"won\"' && ! ${JF_GAME} --headless --level 2 --replay ${CMAKE_SOURCE_DIR}/content/levels/level_01.replay --data-dir designer.b | grep -q '\"outcome\":\"won\"' && ${JF_GAME} --content-dir designer --check-content | grep -q 'is sound' && ${JF_GAME} --headless --level 2 --content-dir designer --screenshot designer.png --at 1 --data-dir designer.c > /dev/null && test -s designer.png")

# The world keeps its 16:9 picture whole in a wide, a portrait and a flat window; the PNGs
# are left in build/<preset>/screenshots to look at.
foreach(size 1280x720 400x700 1200x400)
  string(REPLACE x ";" wh ${size})
  list(GET wh 0 w)
  list(GET wh 1 h)
  jf_cli_test(cli.picture_${size} render ""
    "rm -rf ${JF_RUNS}/shape_${size} && mkdir -p ${CMAKE_BINARY_DIR}/screenshots && ${JF_GAME} --headless --level 1 --size ${size} --screenshot ${CMAKE_BINARY_DIR}/screenshots/level_01_${size}.png --at 2 --data-dir ${JF_RUNS}/shape_${size} > /dev/null && set -- $(od -An -tu4 --endian=big -j16 -N8 ${CMAKE_BINARY_DIR}/screenshots/level_01_${size}.png) && test $1 = ${w} && test $2 = ${h}")
endforeach()

# SIGTERM and SIGINT end a headless run at once through its normal exit: the status says which
# signal, the trace and the recording are written and the progress is stored.
foreach(signal TERM INT)
  if(signal STREQUAL TERM)
    set(status 143)
  else()
    set(status 130)
  endif()
  # A watchdog kills a run that is not gone 10 s after the signal, which then fails the test.
  jf_cli_test(cli.sig${signal}_ends_a_headless_run core ""
    "rm -rf ${JF_RUNS}/sig${signal} && mkdir -p ${JF_RUNS}/sig${signal} && cd ${JF_RUNS}/sig${signal} \
     && { ${JF_GAME} --headless --level 2 --max-seconds 1000000 --trace trace.jsonl --record rec.replay --data-dir data > out.txt & } \
     && pid=$! && i=0 \
     && while ! grep -q game_play_level_2 data/analytics.jsonl 2> /dev/null && test $i -lt 600\ndo sleep 0.1\ni=$((i + 1))\ndone \
     && kill -${signal} $pid && { { sleep 10 && kill -KILL $pid\n} > /dev/null 2>&1 & } && dog=$! \
     && { wait $pid\nstatus=$?\nkill $dog 2> /dev/null\ntest $status -eq ${status}\n} \
     && grep -q '\"outcome\":\"stopped\"' out.txt && test -s rec.replay && tail -c 1 trace.jsonl | od -c | grep -q '\\\\n' \
     && ${JF_GAME} --prefs --data-dir data | grep -q '\"LevelPlay\":2'")
endforeach()

# Without a sound device the game says so in one line, not with a page of library messages
# (a window on the offscreen video driver, with sound asked of an ALSA device that is not there).
add_test(NAME cli.no_sound_device_is_one_line
  COMMAND sh -c "rm -rf ${JF_RUNS}/nosound && mkdir -p ${JF_RUNS} && ${JF_GAME} --windowed --level 1 --max-seconds 1 --data-dir ${JF_RUNS}/nosound 2> ${JF_RUNS}/nosound.err && cat ${JF_RUNS}/nosound.err && grep -q 'no sound device could be opened' ${JF_RUNS}/nosound.err && test $(grep -c . ${JF_RUNS}/nosound.err) -eq 1"
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
set_tests_properties(cli.no_sound_device_is_one_line PROPERTIES LABELS render
  ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=alsa;AUDIODEV=jf_no_such_device;ASAN_OPTIONS=detect_leaks=0" TIMEOUT 60)

if(JF_XVFB_RUN)
  # A window asked for a level whose content cannot be loaded shows the problems and exits
  # non-zero.
  string(REPLACE NAME broken_template_window JF_COPY_BROKEN_WINDOW "${JF_COPY}")
  add_test(NAME cli.window_shows_content_problems
    COMMAND sh -c "${JF_COPY_BROKEN_WINDOW} && cd ${JF_RUNS}/copies && sed -i 's/\"isTrigger\": true/\"isTrigger\": \"yes\"/' broken_template_window/prefabs/flag_goal.json && mkdir -p ${CMAKE_BINARY_DIR}/screenshots && ! ${JF_XVFB_RUN} -a -s '-screen 0 1280x720x24' ${JF_GAME} --windowed --mute --level 1 --max-seconds 2 --content-dir broken_template_window --screenshot ${CMAKE_BINARY_DIR}/screenshots/content_problems.png --at 1 --data-dir broken_template_window.data 2> window.err && grep -q 'isTrigger' window.err && test -s ${CMAKE_BINARY_DIR}/screenshots/content_problems.png"
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(cli.window_shows_content_problems PROPERTIES LABELS render
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0" TIMEOUT 60)
endif()

# A damaged advertising settings file is reported field by field, without its keys, and the
# game plays on without advertisements; --ads test and JESTFALL_ADS pick the test behaviour.
string(REPLACE NAME broken_ads JF_COPY_BROKEN_ADS "${JF_COPY}")
jf_cli_test(cli.ads_settings_problem_is_named services ""
  "${JF_COPY_BROKEN_ADS} && cd ${JF_RUNS}/copies && key=$(sed -n 's/.*\"sdkKey\": \"\\([^\"]*\\)\".*/\\1/p' broken_ads/config/ads.json) && test -n \"$key\" \
   && sed -i 's/\"rewardedAdUnitId\": \"[0-9a-f]*\"/\"rewardedAdUnitId\": \"NOT-HEX\"/; s/\"fillRate\": [0-9.]*/\"fillRate\": 2/' broken_ads/config/ads.json \
   && ${JF_GAME} --headless --level 1 --max-seconds 1 --content-dir broken_ads --data-dir broken_ads.data > broken_ads.out 2> broken_ads.err \
   && grep -q 'ads.json: field \"rewardedAdUnitId\": expected 16 lowercase hexadecimal digits' broken_ads.err \
   && grep -q 'field \"houseAds.fillRate\": expected a number from 0 to 1' broken_ads.err \
   && grep -q 'plays without advertisements' broken_ads.err && ! grep -q \"$key\" broken_ads.err \
   && grep -q '\"outcome\"' broken_ads.out \
   && ! ${JF_GAME} --check-content broken_ads > check.out && grep -q 'ads.json: field \"rewardedAdUnitId\"' check.out \
   && ${JF_GAME} --headless --level 1 --max-seconds 1 --ads test --data-dir broken_ads.test > /dev/null \
   && JESTFALL_ADS=sometimes ${JF_GAME} --headless --level 1 --max-seconds 1 --data-dir broken_ads.env 2> env.err > /dev/null \
   && grep -q 'JESTFALL_ADS=sometimes is none of normal, test and test-closed' env.err")
