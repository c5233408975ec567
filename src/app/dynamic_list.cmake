# Writes the dynamic list of the executable: every unversioned symbol of the calls module, so
# that the module's references to the app's code (and its copies of inline code that holds
# state) bind to the executable's one copy when it loads.
# Arguments: -DNM=<nm> -DMODULE=<module file> -DOUT=<list file>
execute_process(COMMAND ${NM} -D --format=posix ${MODULE}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${NM} could not read ${MODULE}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(list "{\n")
foreach(line IN LISTS lines)
    string(REGEX MATCH "^[^ @]+ " name "${line}")
    if(name)
        string(STRIP "${name}" name)
        string(APPEND list "    ${name};\n")
    endif()
endforeach()
string(APPEND list "};\n")
# Rewritten only when it changes, so the executable relinks only then.
if(EXISTS ${OUT})
    file(READ ${OUT} old)
endif()
if(NOT "${old}" STREQUAL "${list}")
    file(WRITE ${OUT} "${list}")
endif()
