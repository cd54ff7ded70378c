# orvex_add_test(NAME <target> SOURCES <files...> LIBS <libs...> [QUARTER_OF_THE_PROCESSORS]
#                [TIMEOUT <seconds>])
# One GoogleTest executable per component; every test case is registered with CTest.
# The shared main (tests/support/TestMain.cpp) makes every test program headless.
add_library(orvex_test_main STATIC ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
target_link_libraries(orvex_test_main PUBLIC GTest::gtest GTest::gmock)

function(orvex_add_test)
  cmake_parse_arguments(ARG "QUARTER_OF_THE_PROCESSORS" "NAME;TIMEOUT;LOCK" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} orvex_test_main)
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  include(GoogleTest)
  # QUARTER_OF_THE_PROCESSORS: each test takes a quarter of the processors a parallel ctest is
  # given (ctest -j 8 runs four of them, and nothing else). For tests that watch the program run
  # in real time: each plays in a copy of the run folder of its own and mostly waits for its
  # frames, so four may share the machine.
  set(processors 1)
  if(ARG_QUARTER_OF_THE_PROCESSORS)
    cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
    math(EXPR processors "(${cores} + 3) / 4")
  endif()
  # TIMEOUT: seconds per test (120 unless given), for whole-program runs through many scenes.
  set(timeout 120)
  if(ARG_TIMEOUT)
    set(timeout ${ARG_TIMEOUT})
  endif()
  # glibc fills every new and every freed heap block with this byte: a read of memory never
  # written, or already freed, then meets garbage every run instead of the zeros a fresh page
  # mostly holds (so such a read fails every run, not once in a hundred under load).
  # LOCK: a file the tests share in their working folder; tests of one lock never run at once.
  set(lock)
  if(ARG_LOCK)
    set(lock RESOURCE_LOCK ${ARG_LOCK})
  endif()
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${timeout} PROCESSORS ${processors}
                       ENVIRONMENT "MALLOC_PERTURB_=69" ${lock})
endfunction()
