# `myriad sim` as a player of the command line uses it: a short run in a temporary data folder, its
# summary and its csv, the same run again with the same seed, and bad input refused.
#   cmake -DMYRIAD=<myriad> -DWORK=<empty folder of this test> -P SimRun.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/tmp")

function(fail what)
  message(FATAL_ERROR "${what}")
endfunction()

# Runs the sim with the given arguments, temporary folders in WORK/tmp; sets rc, out, err.
function(sim)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "TMPDIR=${WORK}/tmp" "${MYRIAD}" sim ${ARGN}
                  RESULT_VARIABLE code OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
  set(rc "${code}" PARENT_SCOPE)
  set(out "${stdout}" PARENT_SCOPE)
  set(err "${stderr}" PARENT_SCOPE)
endfunction()

# The summary without the two wall-clock lines.
function(game_part text result)
  string(REGEX REPLACE "wall_seconds: [^\n]*\n" "" text "${text}")
  string(REGEX REPLACE "speed: [^\n]*\n" "" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

# ---- a short run
sim(--seconds 300 --seed 1 --video finished --csv "${WORK}/run.csv")
if(NOT rc EQUAL 0)
  fail("sim exited with ${rc}: ${err}")
endif()
if(NOT err STREQUAL "")
  fail("sim wrote to stderr without a terminal: ${err}")
endif()

string(REGEX MATCHALL "[^\n]+" lines "${out}")
set(keys "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^([a-z_]+): (.+)$")
    fail("not a 'key: value' line: '${line}'")
  endif()
  list(APPEND keys "${CMAKE_MATCH_1}")
  set(value_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()
set(expected game_seconds wall_seconds speed frames kills boss_kills stage best_stage gold ruby battle_point
    item_merges item_equips item_levelups item_gold atk_level cri_level cri_rate_level upgrade_levels_bought
    upgrade_gold_spent upgrade_taps upgrade_holds gacha_draws gacha_items rubies_spent alerts_answered rebirths rebirth_coins stage_moves
    missions_claimed artifacts online player_name name_tries ranking_visits ranking_shown rank saving failed_writes
    away_seconds away_gold)
if(NOT keys STREQUAL expected)
  fail("summary keys '${keys}', expected '${expected}'")
endif()
# Online against the game's own server: the name typed into the popup, the ranking visited.
if(NOT value_online STREQUAL "embedded" OR NOT value_player_name STREQUAL "sim-1" OR NOT value_name_tries STREQUAL "1"
   OR NOT value_ranking_shown STREQUAL "1" OR NOT value_rank STREQUAL "1위")
  fail("online: ${value_online}, player_name ${value_player_name}, name_tries ${value_name_tries}, "
       "ranking_shown ${value_ranking_shown}, rank ${value_rank}")
endif()
if(NOT value_game_seconds STREQUAL "300" OR NOT value_frames STREQUAL "18000")
  fail("game_seconds ${value_game_seconds}, frames ${value_frames}; expected 300 and 18000")
endif()
if(NOT value_kills MATCHES "^[0-9]+$" OR value_kills LESS_EQUAL 0)
  fail("kills: ${value_kills}")
endif()
if(NOT value_boss_kills MATCHES "^[0-9]+$" OR value_boss_kills GREATER value_kills)
  fail("boss_kills: ${value_boss_kills} of ${value_kills} kills")
endif()
foreach(key stage best_stage)
  if(NOT value_${key} MATCHES "^[1-8]-([1-9]|10)$")
    fail("${key}: '${value_${key}}' is not a stage as the label shows it")
  endif()
endforeach()
if(NOT value_missions_claimed MATCHES "^[0-9]+$")
  fail("missions_claimed: '${value_missions_claimed}'")
endif()
if(NOT value_gold MATCHES "^[0-9]+$")
  fail("gold: '${value_gold}' is not a whole number in decimal")
endif()

file(STRINGS "${WORK}/run.csv" rows)
list(LENGTH rows count)
if(NOT count EQUAL 6)
  fail("the csv has ${count} lines, expected a header and 5 rows")
endif()
list(GET rows 0 header)
if(NOT header MATCHES "^game_seconds,kills,boss_kills,")
  fail("csv header: ${header}")
endif()
list(GET rows 5 last)
if(NOT last MATCHES "^300,${value_kills},${value_boss_kills},")
  fail("the last csv row '${last}' is not the summary's minute")
endif()

# The boss policy challenged the boss, and moved on from every boss it beat (after the video).
string(REPLACE "," ";" header_fields "${header}")
string(REPLACE "," ";" last_fields "${last}")
foreach(name IN LISTS header_fields)
  list(FIND header_fields ${name} at)
  list(GET last_fields ${at} csv_${name})
endforeach()
# The last column is the record's rebirth count: five minutes of a new player hold none.
if(NOT header MATCHES ",rebirths$" OR NOT csv_rebirths STREQUAL "0")
  fail("the csv's rebirths column: header '${header}', last row '${last}'")
endif()
if(csv_boss_attempts LESS 1)
  fail("the boss was never challenged: ${last}")
endif()
if(value_boss_kills GREATER 0 AND (value_best_stage STREQUAL "1-1" OR csv_videos LESS 1))
  fail("a boss was beaten, but the result was not left for the next stage through the video: ${last}")
endif()

file(GLOB leftovers "${WORK}/tmp/*")
if(leftovers)
  fail("the temporary data folder was left behind: ${leftovers}")
endif()

# ---- the same seed plays the same run
game_part("${out}" first)
file(READ "${WORK}/run.csv" first_csv)
sim(--seconds 300 --seed 1 --video finished --csv "${WORK}/again.csv")
game_part("${out}" second)
file(READ "${WORK}/again.csv" second_csv)
if(NOT first STREQUAL second OR NOT first_csv STREQUAL second_csv)
  fail("the same seed gave another run:\n${first}\n---\n${second}")
endif()

# ---- the other policies: farm stays on the first stage, idle never fights the boss
sim(--seconds 300 --policy farm)
if(NOT rc EQUAL 0 OR NOT out MATCHES "\nstage: 1-1\n")
  fail("farm: exit ${rc}\n${out}${err}")
endif()
sim(--seconds 120 --policy idle --csv "${WORK}/idle.csv")
file(STRINGS "${WORK}/idle.csv" idle_rows)
list(GET idle_rows 2 idle_last)
if(NOT rc EQUAL 0 OR NOT out MATCHES "\nboss_kills: 0\n" OR NOT idle_last MATCHES "^120,[0-9]+,0,0,")
  fail("idle: exit ${rc}\n${out}${err}${idle_last}")
endif()

# ---- the save: kept in a folder given, moved aside (never deleted) by --fresh, and the player's own
# data folder refused
sim(--seconds 30 --data-dir "${WORK}/saves")
sim(--seconds 30 --data-dir "${WORK}/saves" --fresh)
file(GLOB aside "${WORK}/saves/prefs.sqlite3.before-sim-*")
if(NOT rc EQUAL 0 OR NOT EXISTS "${WORK}/saves/prefs.sqlite3" OR NOT aside)
  fail("--fresh: exit ${rc}, ${err}; the old save should be kept aside")
endif()
# The new save has no name, and its folder's server still holds the old one's: taken, so the
# autoplay's second try registers; the next run on the folder keeps that name without being asked.
if(NOT out MATCHES "\nplayer_name: sim-1-2\n" OR NOT out MATCHES "\nname_tries: 2\n")
  fail("--fresh on a folder whose server holds the name:\n${out}")
endif()
sim(--seconds 30 --data-dir "${WORK}/saves")
if(NOT rc EQUAL 0 OR NOT out MATCHES "\nplayer_name: sim-1-2\n" OR NOT out MATCHES "\nname_tries: 0\n")
  fail("a later run on the folder: exit ${rc}, ${err}\n${out}")
endif()
# --offline: no server, no name, the ranking refused ("서버 오류."), the game plays.
sim(--seconds 300 --offline)
if(NOT rc EQUAL 0 OR NOT out MATCHES "\nonline: offline\n" OR NOT out MATCHES "\nplayer_name: -\n"
   OR NOT out MATCHES "\nranking_shown: 0\n" OR NOT out MATCHES "\nrank: -\n" OR out MATCHES "\nkills: 0\n")
  fail("--offline: exit ${rc}, ${err}\n${out}")
endif()
# --fresh on a folder with no save yet: nothing to move, and nothing said about a move.
sim(--seconds 5 --data-dir "${WORK}/new-saves" --fresh)
file(GLOB new_aside "${WORK}/new-saves/prefs.sqlite3.before-sim-*")
if(NOT rc EQUAL 0 OR new_aside OR err MATCHES "moved")
  fail("--fresh on a new folder: exit ${rc}, ${err}; nothing should have been moved")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "XDG_DATA_HOME=${WORK}/player" "${MYRIAD}" sim --seconds 30
                        --data-dir "${WORK}/player/myriad"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "player's own data folder" OR EXISTS "${WORK}/player/myriad/prefs.sqlite3")
  fail("the player's data folder was not refused: exit ${rc}, ${err}")
endif()

# ---- the time away: --away puts hours between the save and the start. A new save pays nothing; a
# save left for 2 hours pays 2 hours; a clock moved forward by years pays the 8-hour cap; a clock
# moved back pays nothing; a start right after a paid one does not pay again.
function(away_run expect_seconds gold_test)
  sim(--seconds 2 --policy idle --data-dir "${WORK}/away" ${ARGN})
  if(NOT rc EQUAL 0 OR NOT out MATCHES "\naway_seconds: ${expect_seconds}\naway_gold: ([0-9]+)\n")
    fail("sim --away '${ARGN}': exit ${rc}, expected away_seconds ${expect_seconds}\n${out}${err}")
  endif()
  if(NOT CMAKE_MATCH_1 ${gold_test} 0)
    fail("sim --away '${ARGN}': away_gold ${CMAKE_MATCH_1} is not ${gold_test} 0")
  endif()
endfunction()
away_run(0 EQUAL --away 5)          # the first run: no save to be away from
away_run(7200 GREATER --away 2)
away_run(0 EQUAL)                  # straight on: the 2 hours were paid once
away_run(28800 GREATER --away 87600)
away_run(0 EQUAL --away -3)
away_run(1800 GREATER --away 0.5)   # the run on the clock moved back saved by that clock

# ---- a player past the last boss (every stage beaten, the record one past the last): the summary
# names the last stage as the furthest open, not a stage 9-1 that does not exist. The save comes in
# through `myriad save import`, its checksum worked out here as the game works it out.
set(record "{\"userID\":\"\",\"userName\":\"\",\"ruby\":0,\"gold\":\"0\",\"atkLv\":1,\"criRateLv\":1,\"criMulLv\":1,\"bestClearStage\":80,\"lastClearStage\":80,\"currentStage\":79,\"equip_weapon\":-1,\"equip_armor\":-1,\"equip_etc\":-1,\"killMonsterCount\":0,\"invenItemList\":[]}")
set(entries "{\"UserInfoKey\":${record},\"MissionKey\":null,\"BuffTimeKey\":null,\"ActiveBuffKey\":null}")
string(SHA256 checksum "${entries}")
file(WRITE "${WORK}/last.json" "{\"format\":\"myriad save\",\"version\":1,\"checksum\":\"sha256:${checksum}\",\"entries\":${entries}}\n")
execute_process(COMMAND "${MYRIAD}" save import "${WORK}/last.json" --data-dir "${WORK}/last" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("save import of a finished game: exit ${rc}\n${out}${err}")
endif()
sim(--seconds 5 --policy idle --data-dir "${WORK}/last")
if(NOT rc EQUAL 0 OR NOT out MATCHES "\nstage: 8-10\nbest_stage: 8-10\n")
  fail("a finished game: exit ${rc}\n${out}${err}")
endif()

# ---- bad input: one message, exit status 1, nothing written
foreach(bad "--policy;sleepy" "--seconds;-5" "--seconds;abc" "--seconds;10;--hours;1" "--video;maybe"
            "--seed;-1" "--csv;${WORK}/no/such/folder/run.csv" "--away;soon" "--away;1e9")
  sim(${bad})
  string(REGEX MATCHALL "[^\n]+" said "${err}")
  list(LENGTH said n)
  if(NOT rc EQUAL 1 OR NOT n EQUAL 1 OR NOT err MATCHES "^myriad sim: " OR NOT out STREQUAL "")
    fail("sim ${bad}: exit ${rc}, stdout '${out}', stderr '${err}'")
  endif()
endforeach()
file(GLOB leftovers "${WORK}/tmp/*")
if(leftovers)
  fail("refused runs left files behind: ${leftovers}")
endif()
