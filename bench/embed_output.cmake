# Runs PROGRAM with ARGUMENTS (a ;-list) and INPUT on standard input, and writes its standard
# output as a C array kTranscript (with a zero byte appended) to HEADER.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=NO87 ${PROGRAM} ${ARGUMENTS}
                INPUT_FILE ${INPUT} OUTPUT_FILE ${HEADER}.bin
                RESULT_VARIABLE status)
file(READ ${HEADER}.bin bytes HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
file(WRITE ${HEADER} "/* Standard output of the program run, exit status ${status}. */\n"
     "static const unsigned char kTranscript[] = {${bytes}0x00};\n")
