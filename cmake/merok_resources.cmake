# merok_resources(<target> <source.rc> <symbol>)
# Compiles a library's resource source with merokrc at build time into a C++ source that defines
# the resource table <symbol> (and <symbol>Count), and adds it to the target. The module's
# definition names the table; pictures and included sources are tracked as dependencies.
function(merok_resources target source symbol)
  get_filename_component(src ${source} ABSOLUTE)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
  set(out ${CMAKE_BINARY_DIR}/generated/${rel}.cpp)
  get_filename_component(out_dir ${out} DIRECTORY)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND merokrc ${src} ${out} ${symbol} ${out}.d
    DEPENDS merokrc ${src}
    DEPFILE ${out}.d
    COMMENT "Compiling the resources ${rel}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
