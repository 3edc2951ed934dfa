# tavrel_subsystem(NAME [DEPS sub ...] [LIBS target ...])
# Builds src/NAME/*.cpp into the static library tavrel_NAME. DEPS are other
# subsystems (by folder name), LIBS are third-party targets. Headers are
# included from src/ as "NAME/File.h".
function(tavrel_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(tavrel_${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(tavrel_${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(tavrel_${name} ${scope} ${PROJECT_SOURCE_DIR}/src)
  foreach(dep IN LISTS ARG_DEPS)
    target_link_libraries(tavrel_${name} ${scope} tavrel_${dep})
  endforeach()
  if(ARG_LIBS)
    target_link_libraries(tavrel_${name} ${scope} ${ARG_LIBS})
  endif()
endfunction()

# tavrel_test(NAME [DEPS sub ...]): tests/NAME/*.cpp into the GoogleTest
# binary tavrel_tests_NAME, registered with CTest. The shared main in
# tests/support sets the headless SDL drivers.
function(tavrel_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(tavrel_tests_${name} ${sources})
  target_link_libraries(tavrel_tests_${name} PRIVATE tavrel_test_support GTest::gtest)
  foreach(dep IN LISTS ARG_DEPS)
    target_link_libraries(tavrel_tests_${name} PRIVATE tavrel_${dep})
  endforeach()
  target_compile_definitions(tavrel_tests_${name} PRIVATE
    TAVREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TAVREL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(test_environment "")
  if(TAVREL_SANITIZE)
    # The real binary that some tests start inherits this as well.
    set(test_environment "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan-suppressions.txt")
  endif()
  # NO_PRETTY_VALUES: a parameter's printed value never enters the test's
  # name. Values print as raw bytes, pointers included, which differ from run
  # to run, and ctest -R and --rerun-failed need names that stay the same;
  # parameterised suites name their cases with a name generator instead.
  gtest_discover_tests(tavrel_tests_${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES LABELS ${name} ENVIRONMENT "${test_environment}"
      # A test that hangs (a script looping without returning to the event
      # loop) fails after two minutes instead of holding the run.
      TIMEOUT 120)
endfunction()
