# `make plot`'s picture from a short sim's csv, headless: a PNG of the size asked for; a csv that is
# missing, empty or lacks a column is refused with one line and no picture.
#   cmake -DMYRIAD=<myriad> -DPLOT=<scripts/plot> -DWORK=<empty folder of this test> -P Plot.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
function(fail what)
  message(FATAL_ERROR "${what}")
endfunction()

find_program(GNUPLOT gnuplot)
if(NOT GNUPLOT)
  message("gnuplot is not installed (scripts/deps installs gnuplot-nox): skipped")
  return()
endif()

execute_process(COMMAND "${MYRIAD}" sim --seconds 180 --csv "${WORK}/run.csv" RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("sim: exit ${rc}: ${err}")
endif()
execute_process(COMMAND "${PLOT}" "${WORK}/run.csv" "${WORK}/out/timeline.png" "a title's 'quotes'"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
  fail("plot: exit ${rc}: ${out}${err}")
endif()
file(READ "${WORK}/out/timeline.png" head LIMIT 24 HEX)
# The PNG signature, then the header chunk with the width and height: 1600 x 1000.
if(NOT head MATCHES "^89504e470d0a1a0a0000000d4948445200000640000003e8$")
  fail("not a 1600-wide PNG: ${head}")
endif()

file(WRITE "${WORK}/empty.csv" "game_seconds,stage_index,gold,rebirths\n")
file(WRITE "${WORK}/old.csv" "game_seconds,stage_index,gold\n60,0,100\n")
foreach(bad "${WORK}/none.csv" "${WORK}/empty.csv" "${WORK}/old.csv")
  execute_process(COMMAND "${PLOT}" "${bad}" "${WORK}/bad.png" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX MATCHALL "[^\n]+" said "${err}")
  list(LENGTH said n)
  if(NOT rc EQUAL 1 OR NOT n EQUAL 1 OR NOT err MATCHES "^scripts/plot: " OR EXISTS "${WORK}/bad.png")
    fail("plot ${bad}: exit ${rc}, stderr '${err}'")
  endif()
endforeach()
