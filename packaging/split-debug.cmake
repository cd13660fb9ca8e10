# SPDX-License-Identifier: MIT
# Run by CPack once the package's files are in place, before it packs them:
# the debug symbols of each program and library go to a file of their own,
# named by the binary's build id as debuggers look for it
# (usr/lib/debug/.build-id/xx/yyyy.debug), and from there into a package of
# their own, <name>-dbgsym; the binaries keep a link to their debug file and
# are stripped as Debian strips its own (no .comment or .note section, and
# for libraries nothing the dynamic linker does not need). The files' and
# folders' modes are set as Debian has them, whatever the builder's umask.

set(staging "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
set(debug_root "${CPACK_CALVANE_DEBUG_ROOT}")
file(REMOVE_RECURSE "${debug_root}")

# Modes as Debian has them, whatever the umask the files were made under:
# folders 755, files 755 when their owner may run them, else 644.
function(normalise_modes root)
    file(GLOB_RECURSE entries LIST_DIRECTORIES true "${root}/*")
    foreach(entry IN LISTS entries)
        if(IS_SYMLINK "${entry}")
            continue()
        elseif(IS_DIRECTORY "${entry}")
            file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                              WORLD_READ WORLD_EXECUTE)
        else()
            execute_process(COMMAND test -x "${entry}" RESULT_VARIABLE not_executable)
            if(not_executable EQUAL 0)
                file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                  WORLD_READ WORLD_EXECUTE)
            else()
                file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
            endif()
        endif()
    endforeach()
    file(CHMOD "${root}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                     WORLD_READ WORLD_EXECUTE)
endfunction()

file(GLOB_RECURSE candidates LIST_DIRECTORIES false "${staging}/*")
list(SORT candidates)
set(build_ids)
foreach(binary IN LISTS candidates)
    if(IS_SYMLINK "${binary}")
        continue()
    endif()
    file(READ "${binary}" magic LIMIT 4 HEX)
    if(NOT magic STREQUAL "7f454c46")
        continue()
    endif()
    execute_process(COMMAND "${CPACK_CALVANE_READELF}" --notes "${binary}"
                    OUTPUT_VARIABLE notes COMMAND_ERROR_IS_FATAL ANY)
    if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
        message(FATAL_ERROR "${binary} has no build id: its debug file could not be found by it")
    endif()
    set(debug_file "${debug_root}/usr/lib/debug/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug")
    list(APPEND build_ids "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
    get_filename_component(debug_folder "${debug_file}" DIRECTORY)
    file(MAKE_DIRECTORY "${debug_folder}")
    execute_process(COMMAND "${CPACK_CALVANE_OBJCOPY}" --only-keep-debug --compress-debug-sections
                            "${binary}" "${debug_file}" COMMAND_ERROR_IS_FATAL ANY)
    if(binary MATCHES "\\.so$")
        set(strip_options --remove-section=.comment --remove-section=.note --strip-unneeded)
    else()
        set(strip_options --remove-section=.comment --remove-section=.note)
    endif()
    execute_process(COMMAND "${CPACK_CALVANE_STRIP}" ${strip_options} "${binary}" COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND "${CPACK_CALVANE_OBJCOPY}" --add-gnu-debuglink=${debug_file} "${binary}"
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()

if(NOT build_ids)
    message(FATAL_ERROR "no program or library found in ${staging}")
endif()

# The debug package, as debhelper makes Debian's automatic ones. Its
# documentation folder is a link to the program's, which holds the
# copyright and the changelog, as the package depends on that very version.
set(doc_folder "${debug_root}/usr/share/doc")
file(MAKE_DIRECTORY "${doc_folder}")
file(CREATE_LINK "${CPACK_PACKAGE_NAME}" "${doc_folder}/${CPACK_PACKAGE_NAME}-dbgsym" SYMBOLIC)
normalise_modes("${debug_root}")
normalise_modes("${staging}")
# Debug files are data read by debuggers, never run: 644, as dh_strip has
# them, whatever mode the binary they came from had.
file(GLOB_RECURSE debug_files LIST_DIRECTORIES false "${debug_root}/usr/lib/debug/*")
foreach(debug_file IN LISTS debug_files)
    file(CHMOD "${debug_file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()

# The checksums of its files (DEBIAN/md5sums, as dh_md5sums writes them) and
# the space it takes once installed, in KiB, counted over its contents as
# dpkg-gencontrol counts: every file and link its size rounded up, every
# folder 1.
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${debug_root}" "${debug_root}/*")
list(SORT entries)
set(md5sums "")
set(installed_size 1)
foreach(entry IN LISTS entries)
    set(path "${debug_root}/${entry}")
    if(IS_SYMLINK "${path}")
        math(EXPR installed_size "${installed_size} + 1")
    elseif(IS_DIRECTORY "${path}")
        math(EXPR installed_size "${installed_size} + 1")
    else()
        file(SIZE "${path}" size)
        math(EXPR installed_size "${installed_size} + (${size} + 1023) / 1024")
        file(MD5 "${path}" md5)
        string(APPEND md5sums "${md5}  ${entry}\n")
    endif()
endforeach()

# The fields in the order dpkg-gencontrol writes them.
list(JOIN build_ids " " build_id_list)
file(MAKE_DIRECTORY "${debug_root}/DEBIAN")
file(WRITE "${debug_root}/DEBIAN/control"
"Package: ${CPACK_PACKAGE_NAME}-dbgsym
Source: ${CPACK_PACKAGE_NAME}
Version: ${CPACK_PACKAGE_VERSION}
Auto-Built-Package: debug-symbols
Architecture: ${CPACK_CALVANE_ARCHITECTURE}
Maintainer: ${CPACK_DEBIAN_PACKAGE_MAINTAINER}
Installed-Size: ${installed_size}
Depends: ${CPACK_PACKAGE_NAME} (= ${CPACK_PACKAGE_VERSION})
Section: debug
Priority: optional
Description: debug symbols for ${CPACK_PACKAGE_NAME}
Build-Ids: ${build_id_list}
")
file(WRITE "${debug_root}/DEBIAN/md5sums" "${md5sums}")
normalise_modes("${debug_root}/DEBIAN")
set(debug_package
    "${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_NAME}-dbgsym_${CPACK_PACKAGE_VERSION}_${CPACK_CALVANE_ARCHITECTURE}.deb")
execute_process(COMMAND dpkg-deb --root-owner-group -Zxz --build "${debug_root}" "${debug_package}"
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Debug symbols: ${debug_package}")
