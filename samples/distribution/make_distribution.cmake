# Makes the sample distribution disk in OUT: the bootstrap (a link to the built program) and
# its list file, the runner's launcher, the install script and INF file archived in
# merok000.dsk, the product archived in merok001.dsk with its disk tag. Archives are made with
# Debian's arj. Arguments: SRC (this folder), OUT, BIN (the built programs).
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
file(COPY ${SRC}/install.lst DESTINATION ${OUT})
file(CREATE_LINK ${BIN}/install ${OUT}/install SYMBOLIC)
set(ZSIRUN ${BIN}/zsirun)
configure_file(${SRC}/zsirun.in ${OUT}/zsirun @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
file(WRITE ${OUT}/disk1.tag "")
find_program(ARJ arj REQUIRED)
set(stage ${OUT}/.stage)
file(MAKE_DIRECTORY ${stage})
file(COPY ${SRC}/setup.zss ${SRC}/setup.inf DESTINATION ${stage})
file(RENAME ${stage}/setup.zss ${stage}/SETUP.ZSS)
file(RENAME ${stage}/setup.inf ${stage}/SETUP.INF)
execute_process(COMMAND ${ARJ} a -y -2d -m1 ${OUT}/merok000.dsk SETUP.ZSS SETUP.INF
                WORKING_DIRECTORY ${stage} OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "arj could not make merok000.dsk")
endif()
execute_process(COMMAND ${ARJ} a -y -2d -m1 ${OUT}/merok001.dsk README.TXT MEROK.INI docs/GUIDE.TXT
                WORKING_DIRECTORY ${SRC}/product OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "arj could not make merok001.dsk")
endif()
file(REMOVE_RECURSE ${stage})
