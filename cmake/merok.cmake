# merok_test(<name> SOURCES <files...> [LIBS <targets...>] [PROPERTIES <ctest properties...>])
# One GoogleTest executable; its cases are registered with ctest one by one, each with the
# properties given.
function(merok_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE MEROK_TESTDATA="${CMAKE_SOURCE_DIR}/testdata"
                                             MEROK_BINDIR="${CMAKE_BINARY_DIR}/bin")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR} PROPERTIES ${T_PROPERTIES})
  # Printing loads the PDF output by name from beside the program: tests may print.
  if(TARGET platform_pdf)
    add_dependencies(${name} platform_pdf)
  endif()
endfunction()

# merok_platform_module(<name> SOURCES <files...> [LIBS <targets...>])
# One platform module as a shared library, so its state (tasks, modules, handles) is one per process.
function(merok_platform_module name)
  cmake_parse_arguments(M "" "" "SOURCES;LIBS" ${ARGN})
  add_library(platform_${name} SHARED ${M_SOURCES})
  target_include_directories(platform_${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(platform_${name} PUBLIC merok_include ${M_LIBS})
endfunction()

option(MEROK_FUZZ "Build fuzz targets with libFuzzer (needs clang)" OFF)
if(MEROK_FUZZ)
  # Every library is built with libFuzzer's coverage instrumentation, so that the mutations are
  # guided by the code under test; only the fuzz targets link libFuzzer itself.
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=fuzzer-no-link)
endif()

# merok_fuzz_target(<name> SOURCE <target file> REPLAY <driver file> CORPUS <dir> LIBS <targets...>)
# A libFuzzer binary when MEROK_FUZZ is on (clang); otherwise the target linked with a driver
# that replays the corpus directory. Either way ctest runs it over the corpus as <name>_corpus.
# Every fuzz target also joins `fuzz_targets`, the build of the fuzz preset that CI makes.
if(NOT TARGET fuzz_targets)
  add_custom_target(fuzz_targets)
endif()
function(merok_fuzz_target name)
  cmake_parse_arguments(F "" "SOURCE;REPLAY;CORPUS" "LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCE})
  add_dependencies(fuzz_targets ${name})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  if(MEROK_FUZZ)
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/testkit/fuzz_suppressions.cpp)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_test(NAME ${name}_corpus COMMAND ${name} -runs=0 ${F_CORPUS})
  else()
    target_sources(${name} PRIVATE ${F_REPLAY})
    add_test(NAME ${name}_corpus COMMAND ${name} ${F_CORPUS})
  endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/merok_resources.cmake)

# merok_outside_module(<name> SOURCES <files...> [LIBS <targets...>])
# An outside module of the product: a platform module (target platform_<name>) whose file is
# lib<name>.so, so that the module loader finds it beside the program by the module's name and
# reads its ordinal table (MerokModuleDefinition).
function(merok_outside_module name)
  cmake_parse_arguments(M "" "" "SOURCES;LIBS" ${ARGN})
  merok_platform_module(${name} SOURCES ${M_SOURCES} LIBS ${M_LIBS})
  set_target_properties(platform_${name} PROPERTIES OUTPUT_NAME ${name})
endfunction()
