# SPDX-License-Identifier: MIT
# Run by CPack once it has made the package: CPack writes the package's
# three members with the modes its umask gave them; they are written again
# the way that depends on nothing but their bytes (GNU ar's deterministic
# mode: mode 644, owner 0, time 0), in the same order.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    set(members "${package}.members")
    file(REMOVE_RECURSE "${members}")
    file(MAKE_DIRECTORY "${members}")
    execute_process(COMMAND "${CPACK_CALVANE_AR}" t "${package}" OUTPUT_VARIABLE names
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "\n" ";" names "${names}")
    execute_process(COMMAND "${CPACK_CALVANE_AR}" x "${package}" WORKING_DIRECTORY "${members}"
                    COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE "${package}")
    execute_process(COMMAND "${CPACK_CALVANE_AR}" rcD "${package}" ${names} WORKING_DIRECTORY "${members}"
                    COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${members}")
endforeach()
