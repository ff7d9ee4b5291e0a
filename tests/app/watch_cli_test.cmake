# Watching a run through the game's command line (--watch plays a file through the path the
# leaderboard's watch button plays a download): the run plays to its recorded state hash, the
# back key leaves it early, the game comes back and plays on, the player's coins stay theirs, and
# a file that cannot be played is refused with its reason while the game goes on.
# cmake -DGAME=build/korvane -DSAVE=build/korvane-save -DWORK=folder [-DXVFB_RUN=xvfb-run]
#       -P watch_cli_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/cli_script.cmake)
require_and_clear_work(GAME SAVE WORK)

function(run expected_rc)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL expected_rc)
    message(FATAL_ERROR "${ARGN}: exit ${rc}, expected ${expected_rc}\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(expect text pattern what)
  if(NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "${what}: no '${pattern}' in\n${text}")
  endif()
endfunction()

function(money dir result)
  run(0 ${SAVE} profile ${dir})
  string(JSON coins GET "${out}" money)
  set(${result} ${coins} PARENT_SCOPE)
endfunction()

# The run to watch: a bot's 30 s on a larger phone than the screen it is watched on, whose
# profile earns coins as it dies.
run(0 ${GAME} --headless --bot --seed 7 --seconds 30 --size 1080x1920 --record ${WORK}/run.krec
    --report ${WORK}/run.json --data-dir ${WORK}/recorder)
file(READ ${WORK}/run.json json)
string(JSON recorded GET "${json}" state_hash)
money(${WORK}/recorder earned)
if(earned EQUAL 0)
  message(FATAL_ERROR "the recorded run earned nothing: it shows no difference")
endif()

# The player: a profile of their own, with no coins.
run(0 ${GAME} --headless --seconds 1 --data-dir ${WORK}/player)
money(${WORK}/player before)

run(0 ${GAME} --headless --data-dir ${WORK}/player --watch ${WORK}/run.krec --frames 30 --report ${WORK}/back.json)
expect("${out}" "watching a run of the leaderboard" "the watch")
expect("${out}" "the replay matches the recorded run: state_hash ${recorded}" "the watch")
file(READ ${WORK}/back.json json)
string(JSON frames GET "${json}" frames)
if(NOT frames EQUAL 30)
  message(FATAL_ERROR "the game did not come back from the watch to play 30 frames: ${frames}")
endif()
money(${WORK}/player after)
if(NOT after EQUAL before)
  message(FATAL_ERROR "watching changed the player's coins: ${before} before, ${after} after")
endif()

# A challenge run is watched with the challenge's rules (one life, straight into the run), as
# --replay plays it, to its recorded end.
run(0 ${GAME} --headless --bot --daily-date 2027-01-02 --record ${WORK}/challenge.krec --report ${WORK}/challenge.json
    --data-dir ${WORK}/recorder)
file(READ ${WORK}/challenge.json json)
string(JSON challenge GET "${json}" state_hash)
run(0 ${GAME} --headless --data-dir ${WORK}/player --watch ${WORK}/challenge.krec --frames 30)
expect("${out}" "the replay matches the recorded run: state_hash ${challenge}" "the watched challenge")

# The back key leaves the watch early, and the game plays on.
run(0 ${GAME} --headless --data-dir ${WORK}/player --watch ${WORK}/run.krec --back-at 120 --frames 30)
expect("${out}" "the replay matches the recording up to frame 119:" "the way back")
if(out MATCHES "matches the recorded run")
  message(FATAL_ERROR "a watch left early claims the run's end:\n${out}")
endif()
expect("${out}" "ran 30 frames" "the way back")

# Files that cannot be played: refused with their reason, and the game goes on.
# A copy with one byte changed in its middle: that record fails its checksum.
file(COPY_FILE ${WORK}/run.krec ${WORK}/damaged.krec)
file(SIZE ${WORK}/run.krec size)
math(EXPR middle "${size} / 2")
execute_process(COMMAND sh -c "printf X | dd of='${WORK}/damaged.krec' bs=1 seek=${middle} conv=notrunc 2>/dev/null"
                RESULT_VARIABLE rc)
file(WRITE ${WORK}/text.krec "not a replay")
string(REPEAT "K" 17825792 huge)
file(WRITE ${WORK}/huge.krec "${huge}")
foreach(hostile damaged text huge)
  run(0 ${GAME} --headless --data-dir ${WORK}/player --watch ${WORK}/${hostile}.krec --frames 30)
  expect("${err}" "the run cannot be watched: " "${hostile}")
  expect("${out}" "ran 30 frames" "${hostile}")
  if(out MATCHES "watching a run")
    message(FATAL_ERROR "${hostile}: watched anyway\n${out}")
  endif()
endforeach()

# In a window: the same watch plays to its end in the game and comes back. In the sanitizer
# build the display's system libraries (D-Bus, X11) leave allocations at exit that are not the
# game's: leak checks stay with the headless runs above. A small window: its 1800 frames are
# drawn as fast as they can be, and every screen size is the screen-independence test's.
if(XVFB_RUN)
  run(0 ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
      ${XVFB_RUN} -a ${GAME} --data-dir ${WORK}/player --watch ${WORK}/run.krec --speed 200 --frames 30 --size 360x640)
  expect("${out}" "the replay matches the recorded run: state_hash ${recorded}" "the watch in a window")
endif()
