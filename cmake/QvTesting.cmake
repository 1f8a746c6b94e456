include(GoogleTest)

# How many times longer a case may take in the sanitizer build (unoptimised, every access
# checked) than in the optimised one; TestSupport::kBuildSlowness is the same factor.
set(QV_SANITIZER_SLOWNESS 4)

# The leak suppressions of the GUI tests under the sanitizers: Qt's own allocations only.
set(QV_GUI_LSAN_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/Source/Shared/TestSupport/Gui/LeakSuppressions.txt)

# qv_add_library(<name> [DEPS <lib>...])
#   One static library from every .cpp in the calling folder (not its subfolders).
function(qv_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    # A folder whose code is still to come: headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${QV_INCLUDE_ROOTS})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources} ${headers})
  target_include_directories(${name} PUBLIC ${QV_INCLUDE_ROOTS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# qv_add_test(<name> LABEL <label> [SOURCES <file>...] [LIBS <lib>...] [TIMEOUT <seconds>] [SLOW]
#             [MAIN <target>] [ENVIRONMENT <VAR=value>...] [ALONE <Fixture.Case>...])
#   One GoogleTest binary registered with CTest. Without SOURCES it takes every
#   *Tests.cpp of the calling folder. Each test case runs in a process of its own,
#   inside a fresh temporary environment made by the test-support main (MAIN names
#   another main library, as qv_add_gui_test does). ENVIRONMENT is set for every case.
#   ALONE names the cases that need the machine to themselves (100,000 clients, a flood,
#   a log of 64 MB): CTest runs each with no other test beside it (RUN_SERIAL). TIMEOUT
#   (120 s unless given) is multiplied by QV_SANITIZER_SLOWNESS in the sanitizer build.
function(qv_add_test name)
  cmake_parse_arguments(ARG "SLOW" "LABEL;TIMEOUT;MAIN" "SOURCES;LIBS;ENVIRONMENT;ALONE" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Tests.cpp)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # The sanitizer build runs the same cases several times slower: the bound scales with it.
  if(QV_SANITIZE)
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * ${QV_SANITIZER_SLOWNESS}")
  endif()
  if(NOT ARG_MAIN)
    set(ARG_MAIN qv_testsupport_main)
  endif()
  set(labels ${ARG_LABEL})
  if(ARG_SLOW)
    list(APPEND labels slow)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${ARG_MAIN})
  # The test cases themselves are compiled without optimisation in every build: the
  # code under test keeps the build's level, and a third of the compile time is saved.
  target_compile_options(${name} PRIVATE -O0)
  # Listing the cases runs the test binary once; a sanitizer binary on a busy two-core
  # machine can take longer than CMake's 5 s default to start, which fails the whole run.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  # Labels are set after discovery: a list of them does not survive the discovery
  # script (only the first would reach the tests, and the rest would be misread).
  set(properties "LABELS \"${labels}\"")
  if(ARG_SLOW)
    # Slow cases mostly wait: started first, they wait while the others run.
    string(APPEND properties " COST 1000")
  endif()
  if(ARG_ENVIRONMENT)
    string(APPEND properties " ENVIRONMENT \"${ARG_ENVIRONMENT}\"")
  endif()
  # A case named ALONE that the binary no longer has is said, not passed over in silence.
  set(alone "")
  foreach(case IN LISTS ARG_ALONE)
    string(APPEND alone
      "  list(FIND ${name}_TESTS ${case} found)\n"
      "  if(found EQUAL -1)\n"
      "    message(WARNING \"${name}: no case ${case} to run alone\")\n"
      "  else()\n"
      "    set_tests_properties(${case} PROPERTIES RUN_SERIAL TRUE)\n"
      "  endif()\n")
  endforeach()
  set(properties_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${properties_file}
    "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ${properties})\n${alone}endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties_file})
endfunction()

# qv_add_gui_test(<name> [NO_APPLICATION] [SOURCES <file>...] [LIBS <lib>...] [TIMEOUT <seconds>] [SLOW])
#   A test of real widgets: label "gui", run offscreen under the GUI test main with
#   the test fonts, a QApplication made inside the temporary environment (none with
#   NO_APPLICATION, for tests of the application objects themselves). Under the
#   sanitizers the leak report skips only the allocations listed in QV_GUI_LSAN_SUPPRESSIONS.
function(qv_add_gui_test name)
  cmake_parse_arguments(ARG "NO_APPLICATION;SLOW" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  set(main qv_testsupport_guimain)
  if(ARG_NO_APPLICATION)
    set(main qv_testsupport_guimain_noapp)
  endif()
  set(extra)
  if(ARG_SLOW)
    list(APPEND extra SLOW)
  endif()
  if(ARG_TIMEOUT)
    list(APPEND extra TIMEOUT ${ARG_TIMEOUT})
  endif()
  qv_add_test(${name} LABEL gui MAIN ${main} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS} ${extra}
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${QV_GUI_LSAN_SUPPRESSIONS}")
endfunction()

# qv_check_no_test_library(<program target> LABEL <label>)
#   A CTest test that fails when ldd lists a Qt test library for the program, so an
#   indirect link through a static library is caught as well as a direct one.
function(qv_check_no_test_library program)
  cmake_parse_arguments(ARG "" "LABEL" "" ${ARGN})
  add_test(NAME NoTestLibrary.${program}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -P ${CMAKE_SOURCE_DIR}/cmake/CheckNoTestLibrary.cmake)
  set_tests_properties(NoTestLibrary.${program} PROPERTIES LABELS ${ARG_LABEL})
endfunction()
