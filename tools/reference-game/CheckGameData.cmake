# Regenerates game-data.js into the build folder and fails when the committed copy
# differs, so the page never draws with stale geometry.
execute_process(COMMAND ${GENERATOR} ${FRESH} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "zelbo_make_game_data failed (${status})")
endif()
file(READ ${FRESH} fresh)
file(READ ${COMMITTED} committed)
if(NOT fresh STREQUAL committed)
  message(FATAL_ERROR "tools/reference-game/game-data.js is out of date with the game geometry or the letter "
                      "table. Regenerate it with:\n"
                      "  cmake --build --preset default --target zelbo_make_game_data && "
                      "build/bin/zelbo_make_game_data tools/reference-game/game-data.js\n"
                      "and commit it (fresh copy: ${FRESH})")
endif()
