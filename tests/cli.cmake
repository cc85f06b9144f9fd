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
foreach(map IN LISTS JF_LEVEL_MAPS)
  get_filename_component(level ${map} NAME_WE)
  if(NOT level MATCHES "^level_0*([1-9][0-9]*)$")
    continue()
  endif()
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
  "^\\{\"IsFirstPlay\":1,\"LevelPlay\":1,\"LevelUnlock\":\"AQEAAAA=\",\"LevelWin\":\"AQ==\",\"Music\":1,\"SkinUnlock\":\"AQAAAAA=\",\"SoundFx\":1\\}"
  "rm -rf ${JF_RUNS}/first && ${JF_GAME} --headless --max-seconds 1 --data-dir ${JF_RUNS}/first > /dev/null && ${JF_GAME} --prefs --data-dir ${JF_RUNS}/first")

# The content check passes on the shipped content and names the field of a broken copy.
jf_cli_test(cli.check_content_passes content "is sound" "${JF_GAME} --check-content")
jf_cli_test(cli.check_content_names_broken_field content
  "flag_goal.json: object \"FlagGoal\", component \"BoxCollider2D\", field \"isTrigger\": expected true or false"
  "rm -rf ${JF_RUNS}/broken && mkdir -p ${JF_RUNS} && cp -r content ${JF_RUNS}/broken && sed -i 's/\"isTrigger\": true/\"isTrigger\": \"yes\"/' ${JF_RUNS}/broken/prefabs/flag_goal.json && ! ${JF_GAME} --check-content ${JF_RUNS}/broken")

# One bad field is one message at its file; each level that uses the broken template (every
# level places a flag) says so in one short line.
set(JF_ONE_FAULT_LINES "[^\n]*flag_goal.json[^\n]*expected true or false[^\n]*\n")
set(JF_ONE_FAULT_COUNT 1)
foreach(map IN LISTS JF_LEVEL_MAPS)
  get_filename_component(level ${map} NAME_WE)
  if(level MATCHES "^level_0*[1-9][0-9]*$")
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
endif()

# A level start is logged to the analytics file of the data directory.
jf_cli_test(cli.level_start_analytics core "\"event\":\"game_play_level_1\".*\"event\":\"play_character_gorvin\""
  "rm -rf ${JF_RUNS}/analytics && ${JF_GAME} --headless --level 1 --max-seconds 1 --data-dir ${JF_RUNS}/analytics > /dev/null && cat ${JF_RUNS}/analytics/analytics.jsonl")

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
