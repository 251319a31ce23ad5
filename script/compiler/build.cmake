# Parser tables: bison computes the LALR automaton of grammar.y, lrtables packs it into the
# driver's table form (lr_tables.h) as a generated source of mrksiw21.
find_package(BISON 3.0 REQUIRED)

add_executable(lrtables compiler/tools/lrtables.cpp compiler/tokens.cpp compiler/node_kinds.cpp)
target_include_directories(lrtables PRIVATE ${CMAKE_SOURCE_DIR})

set(MEROK_GRAMMAR ${CMAKE_CURRENT_SOURCE_DIR}/compiler/grammar.y)
set(MEROK_LR_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated)
add_custom_command(
  OUTPUT ${MEROK_LR_DIR}/lr_tables_data.cpp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${MEROK_LR_DIR}
  COMMAND ${BISON_EXECUTABLE} -Wall -Werror --xml=${MEROK_LR_DIR}/grammar.xml
          -o ${MEROK_LR_DIR}/grammar.tab.c ${MEROK_GRAMMAR}
  COMMAND lrtables ${MEROK_GRAMMAR} ${MEROK_LR_DIR}/grammar.xml ${MEROK_LR_DIR}/grammar.tab.c
          ${MEROK_LR_DIR}/lr_tables_data.cpp
  DEPENDS ${MEROK_GRAMMAR} lrtables
  COMMENT "Generating the parser tables from grammar.y"
  VERBATIM)
target_sources(mrksiw21 PRIVATE ${MEROK_LR_DIR}/lr_tables_data.cpp)

# Fuzz target of the front end: a libFuzzer binary with -DMEROK_FUZZ=ON (clang), otherwise a
# driver that ctest runs over the parser's fixtures.
merok_fuzz_target(parser_fuzz SOURCE compiler/fuzz/parser_fuzz.cpp REPLAY compiler/fuzz/run_inputs.cpp
                  CORPUS ${CMAKE_SOURCE_DIR}/testdata/parser LIBS mrksiw21)
