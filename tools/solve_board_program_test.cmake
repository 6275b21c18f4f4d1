# Runs the solve-board program on the files in DATA and checks what it prints
# and how it exits. Invoked by ctest: cmake -DSOLVE_BOARD=... -DDATA=... -P this.

function(run_solve_board input)
  execute_process(COMMAND ${SOLVE_BOARD}
                  INPUT_FILE ${DATA}/${input}
                  OUTPUT_VARIABLE out
                  ERROR_VARIABLE err
                  RESULT_VARIABLE status)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
  set(status "${status}" PARENT_SCOPE)
endfunction()

function(expect_output input expected_file)
  file(READ ${DATA}/${expected_file} expected)
  if(NOT out STREQUAL expected)
    message(FATAL_ERROR "${input}: standard output differs.\n--- expected\n${expected}--- got\n${out}")
  endif()
endfunction()

# Boards worked out by hand, with blank and blank-looking lines between them,
# tabs, trailing blanks, signs and codes beyond a byte.
run_solve_board(hand_boards.txt)
if(NOT status EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "hand_boards.txt: exit status ${status}, standard error: ${err}")
endif()
expect_output(hand_boards.txt hand_boards.expected)

# A bad token in board 2: board 1 is printed in full, then the run stops.
run_solve_board(bad_after_good.txt)
if(NOT status EQUAL 2)
  message(FATAL_ERROR "bad_after_good.txt: exit status ${status}, expected 2")
endif()
expect_output(bad_after_good.txt bad_after_good.expected)
set(message "solve-board: board 2, line 15: row 3, number 3: \"14l\" is not an integer\n")
if(NOT err STREQUAL message)
  message(FATAL_ERROR "bad_after_good.txt: standard error was\n${err}expected\n${message}")
endif()

# Only blank lines: no boards, nothing printed, success.
run_solve_board(blank_lines.txt)
if(NOT status EQUAL 0 OR NOT out STREQUAL "" OR NOT err STREQUAL "")
  message(FATAL_ERROR "blank_lines.txt: exit status ${status}, output '${out}', error '${err}'")
endif()
