# cmake -DPROGRAM=<file> -P CheckNoTestLibrary.cmake
# Fails when ldd lists a Qt test library (libQt5Test, libQt5QuickTest, ...) among the
# libraries the program loads: a shipped program carries no test code.
if(NOT PROGRAM)
  message(FATAL_ERROR "Usage: cmake -DPROGRAM=<file> -P CheckNoTestLibrary.cmake")
endif()
execute_process(COMMAND ldd ${PROGRAM}
  OUTPUT_VARIABLE libraries ERROR_VARIABLE error RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAM} failed (${result}): ${error}")
endif()
string(REGEX MATCHALL "libQt[0-9]*[A-Za-z]*Test[^ \t\n]*" test_libraries "${libraries}")
if(test_libraries)
  list(REMOVE_DUPLICATES test_libraries)
  message(FATAL_ERROR "${PROGRAM} loads ${test_libraries}")
endif()
message(STATUS "${PROGRAM} loads no Qt test library")
