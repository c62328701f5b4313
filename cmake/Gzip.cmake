# cmake -DSOURCE=FILE -DOUTPUT=FILE.gz -P Gzip.cmake
# Compresses a document for installing as Debian expects: the highest level, and
# no name or time stamp in the header, so the same text gives the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
execute_process(COMMAND ${GZIP_PROGRAM} -9 -n -c ${SOURCE}
    OUTPUT_FILE ${OUTPUT}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    file(REMOVE ${OUTPUT})
    message(FATAL_ERROR "gzip ${SOURCE}: ${result}")
endif()
