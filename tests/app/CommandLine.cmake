# The command line as a new player meets it: each case runs one command and checks its exit status
# and what it says; none may leave a file named after an option behind.
#   cmake -DMYRIAD=<myriad> -DMODEL_SHEET=<model_sheet> -DWORK=<empty folder> -P CommandLine.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/tmp" "${WORK}/cwd")
file(WRITE "${WORK}/wrong-type.toml" "[game]\nversion = \"x\"\n")

set(failures "")
# expect(NAME STATUS STREAM REGEX COMMAND...): runs COMMAND in WORK/cwd; STREAM (out or err) must match REGEX.
function(expect name status stream regex)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "TMPDIR=${WORK}/tmp" "SDL_VIDEODRIVER=offscreen"
                          "SDL_AUDIODRIVER=dummy" ${ARGN}
                  WORKING_DIRECTORY "${WORK}/cwd" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(text "${${stream}}")
  if(NOT rc STREQUAL "${status}")
    set(failures "${failures}\n${name}: exit status ${rc}, not ${status}\n  stdout: ${out}\n  stderr: ${err}" PARENT_SCOPE)
  elseif(NOT text MATCHES "${regex}")
    set(failures "${failures}\n${name}: std${stream} does not match '${regex}'\n  stdout: ${out}\n  stderr: ${err}" PARENT_SCOPE)
  endif()
  set(last_out "${out}" PARENT_SCOPE)
  set(last_err "${err}" PARENT_SCOPE)
endfunction()

expect(version 0 out "^myriad [0-9]+\\.[0-9]+\\.[0-9]+\n$" "${MYRIAD}" --version)
expect(unknown-command 1 err "there is no command 'flarp' \\(the commands: check, play, shot, sim"
       "${MYRIAD}" --data-dir "${WORK}/data" flarp)
expect(missing-config 1 err "the settings file '[^']*nothing.toml' named by --config does not exist"
       "${MYRIAD}" check --data-dir "${WORK}/data" --config "${WORK}/nothing.toml")
expect(wrong-type-setting 1 err "cannot start: Content: Setting 'game.version' in '[^']*wrong-type.toml' should be a whole number but is a text\n"
       "${MYRIAD}" check --data-dir "${WORK}/data" --config "${WORK}/wrong-type.toml")
if(last_err MATCHES "default is used")
  set(failures "${failures}\nwrong-type-setting: says the default is used and refuses to start: ${last_err}")
endif()
expect(infinite-hours 1 err "--hours wants a finite game time, not \"inf\"" "${MYRIAD}" sim --hours inf)
expect(infinite-seconds 1 err "--seconds wants a finite game time" "${MYRIAD}" sim --seconds 1e999)
expect(csv-to-stdout 0 out "^game_seconds,kills,boss_kills,[^\n]*\n60,[^\n]*\n$" "${MYRIAD}" sim --seconds 61 --csv -)
if(NOT last_err MATCHES "game_seconds: 61\n" OR last_out MATCHES "game_seconds:")
  set(failures "${failures}\ncsv-to-stdout: the summary belongs on stderr when the rows take stdout\n  ${last_err}")
endif()
expect(shot-into-missing-folder 1 err "--out [^ ]*/no-such-folder/x.png: the folder [^ ]*/no-such-folder does not exist"
       "${MYRIAD}" shot --out "${WORK}/no-such-folder/x.png")
expect(shot-into-a-folder 1 err "is a folder; name the PNG file to write" "${MYRIAD}" shot --out "${WORK}/tmp")
expect(model-sheet-help 0 out "^usage: model_sheet OUT.png" "${MODEL_SHEET}" --help)
expect(model-sheet-unknown-option 2 err "unknown option --bogus" "${MODEL_SHEET}" --bogus out.png)
# Ctrl-C on a long shot: the picture of what was played, said as such, and status 130 as the sim's.
# (A job started in the background by sh ignores SIGINT until the game installs its handler, so
# Ctrl-C is pressed a few times.)
file(WRITE "${WORK}/interrupt.sh"
     "\"${MYRIAD}\" shot --seconds 3600 --width 64 --height 64 --out \"${WORK}/cut.png\" 2>\"${WORK}/cut.err\" &\n"
     "p=$!\n"
     "for i in 1 2 3 4 5 6; do sleep 0.5; kill -INT $p 2>/dev/null; done\n"
     "wait $p\n"
     "echo rc=$?\n")
expect(shot-interrupted 0 out "rc=130" sh "${WORK}/interrupt.sh")
file(READ "${WORK}/cut.err" cut_err)
if(NOT cut_err MATCHES "stopped \\(interrupted\\) after [0-9.]+ of 3600 game seconds" OR NOT EXISTS "${WORK}/cut.png")
  set(failures "${failures}\nshot-interrupted: ${cut_err}")
endif()
if(last_out MATCHES "3600 game seconds")
  set(failures "${failures}\nshot-interrupted: claims the whole time was played: ${last_out}")
endif()

file(GLOB left "${WORK}/cwd/*")
if(left)
  set(failures "${failures}\nfiles left in the working folder: ${left}")
endif()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
