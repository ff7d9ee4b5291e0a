# The daily challenge through the game's command line: a day's challenge is one field (the same
# run twice, another day another), its run is recorded to its game over, and that replay plays
# headless to the same end, score and board with the run over.
# cmake -DGAME=build/korvane -DWORK=folder -P daily_cli_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/cli_script.cmake)
require_and_clear_work(GAME WORK)

# The report's field, as JSON text (true, false, "daily-...").
function(field report name result)
  file(READ ${report} json)
  string(JSON value ERROR_VARIABLE missing GET "${json}" ${name})
  if(missing)
    set(value "<none>")
  endif()
  set(${result} "${value}" PARENT_SCOPE)
endfunction()

# Without the autoplayer the snake climbs straight into the first strong block: a short run to
# its game over, the same twice for a day, another for another day.
foreach(run 2027-01-02 again 2027-01-03)
  set(day ${run})
  if(run STREQUAL again)
    set(day 2027-01-02)
  endif()
  run(0 --headless --daily-date ${day} --report ${WORK}/${run}.json)
  field(${WORK}/${run}.json state_hash hash_${run})
endforeach()
if(NOT hash_2027-01-02 STREQUAL hash_again)
  message(FATAL_ERROR "one day's challenge played twice went two ways: ${hash_2027-01-02}, ${hash_again}")
endif()
if(hash_2027-01-02 STREQUAL hash_2027-01-03)
  message(FATAL_ERROR "two days' challenges played the same field: ${hash_2027-01-02}")
endif()

# The autoplayer's run, recorded as every challenge run is.
run(0 --headless --bot --daily-date 2027-01-02 --record ${WORK}/a.krec --report ${WORK}/a.json)
field(${WORK}/a.json state_hash hash_a)
foreach(name board run_over deaths revives score verified)
  field(${WORK}/a.json ${name} recorded_${name})
endforeach()
if(NOT recorded_board STREQUAL "daily-2027-01-02" OR NOT recorded_run_over STREQUAL "ON" OR NOT recorded_deaths EQUAL 1
   OR NOT recorded_revives EQUAL 0 OR NOT recorded_verified STREQUAL "<none>")
  message(FATAL_ERROR "the challenge run's report: board ${recorded_board}, run_over ${recorded_run_over}, deaths "
                      "${recorded_deaths}, revives ${recorded_revives}, verified ${recorded_verified}")
endif()

# Its replay, on a fresh data directory, plays the run to its game over and its end.
run(0 --headless --replay ${WORK}/a.krec --report ${WORK}/replayed.json)
if(NOT out MATCHES "the replay matches the recorded run: state_hash ${hash_a}")
  message(FATAL_ERROR "the challenge's replay did not play to its end:\n${out}")
endif()
foreach(name state_hash board run_over score)
  field(${WORK}/replayed.json ${name} replayed)
  if(NOT replayed STREQUAL recorded_${name} AND NOT name STREQUAL state_hash)
    message(FATAL_ERROR "the replay's ${name} is ${replayed}, the run's ${recorded_${name}}")
  endif()
endforeach()
field(${WORK}/replayed.json state_hash replayed_hash)
if(NOT replayed_hash STREQUAL hash_a)
  message(FATAL_ERROR "the replay ended on ${replayed_hash}, the run on ${hash_a}")
endif()

# The normal game keeps its random field and its board.
run(0 --headless --bot --seconds 2 --report ${WORK}/normal.json)
field(${WORK}/normal.json board normal_board)
if(NOT normal_board STREQUAL "main")
  message(FATAL_ERROR "a normal run's board is ${normal_board}")
endif()

run(2 --headless --daily-date 2027-13-01)
if(NOT err MATCHES "korvane: --daily-date needs a real day YYYY-MM-DD from 2000 on, got '2027-13-01'")
  message(FATAL_ERROR "unexpected message: ${err}")
endif()
