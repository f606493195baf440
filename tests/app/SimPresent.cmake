# `myriad sim` leaves out what only serves pictures and sound; `--present` runs it too. The game must
# not notice: for several seeds, policies and video outcomes the summary (without its wall-clock
# lines) and every csv row are the same either way.
#   cmake -DMYRIAD=<myriad> -DWORK=<empty folder of this test> -P SimPresent.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/tmp")

function(fail what)
  message(FATAL_ERROR "${what}")
endfunction()

# Runs the sim with the given arguments; sets out to the summary without the wall-clock lines.
function(sim)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "TMPDIR=${WORK}/tmp" "${MYRIAD}" sim ${ARGN}
                  RESULT_VARIABLE code OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
  if(NOT code EQUAL 0)
    fail("sim ${ARGN} exited with ${code}: ${stderr}")
  endif()
  string(REGEX REPLACE "wall_seconds: [^\n]*\n" "" stdout "${stdout}")
  string(REGEX REPLACE "speed: [^\n]*\n" "" stdout "${stdout}")
  set(out "${stdout}" PARENT_SCOPE)
endfunction()

# seed, policy, video, seconds: the boss policy long enough to beat bosses and change stages (a
# scene reload), the others through their idle stretches and the sleep mode.
set(runs "1:boss:finished:3600" "2:boss:skipped:1500" "7:farm:none:1200" "3:idle:none:900")
set(index 0)
foreach(label IN LISTS runs)
  string(REPLACE ":" ";" run "${label}")
  math(EXPR index "${index} + 1")
  list(GET run 0 seed)
  list(GET run 1 policy)
  list(GET run 2 video)
  list(GET run 3 seconds)
  set(common --seconds ${seconds} --seed ${seed} --policy ${policy} --video ${video})
  sim(${common} --csv "${WORK}/plain-${index}.csv")
  set(plain "${out}")
  sim(${common} --present --csv "${WORK}/present-${index}.csv")
  set(present "${out}")
  if(NOT plain STREQUAL present)
    fail("run ${label}: the summary differs with --present:\n${plain}\n--- with --present:\n${present}")
  endif()
  file(READ "${WORK}/plain-${index}.csv" plain_csv)
  file(READ "${WORK}/present-${index}.csv" present_csv)
  if(NOT plain_csv STREQUAL present_csv)
    fail("run ${label}: the csv differs with --present (${WORK}/plain-${index}.csv, ${WORK}/present-${index}.csv)")
  endif()
  string(REGEX MATCH "kills: ([0-9]+)" kills "${plain}")
  if(NOT CMAKE_MATCH_1 GREATER 0)
    fail("run ${label}: no kills, so nothing was compared:\n${plain}")
  endif()
endforeach()
