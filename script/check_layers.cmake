# The layers of the interpreter library, checked over the include lines of its sources:
# core includes only core; the compiler and the run time stand on core and never include each
# other; the ZSI exports may include all three. Tools keep to the layer of their folder (a tool
# that needs the compiler and the run time together stands beside the exports); tests and fuzz
# drivers drive the library as a whole and are not checked.
# Run as: cmake -DSCRIPT_DIR=<repository>/script -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT SCRIPT_DIR)
  message(FATAL_ERROR "SCRIPT_DIR is not set")
endif()

set(allowed_core core)
set(allowed_compiler core compiler)
set(allowed_runtime core runtime)
set(allowed_zsi core compiler runtime zsi)

set(violations "")
foreach(layer core compiler runtime zsi)
  file(GLOB_RECURSE sources RELATIVE ${SCRIPT_DIR} ${SCRIPT_DIR}/${layer}/*.h
       ${SCRIPT_DIR}/${layer}/*.cpp)
  foreach(source ${sources})
    if(source MATCHES "/(tests|fuzz)/")
      continue()
    endif()
    file(STRINGS ${SCRIPT_DIR}/${source} lines REGEX "^#include \"script/")
    foreach(line ${lines})
      string(REGEX REPLACE "^#include \"script/([a-z_]+)/.*" "\\1" target "${line}")
      if(NOT target IN_LIST allowed_${layer})
        list(APPEND violations "script/${source}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Includes across the interpreter's layers:\n  ${text}")
endif()
