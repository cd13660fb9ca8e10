# SPDX-License-Identifier: MIT
# The flags Debian builds its own packages with, all hardening features on
# (PIE, stack protector, stack clash protection, fortified functions,
# control-flow protection, read-only relocations bound at start), taken from dpkg-buildflags where it
# is installed. Paths of the
# source and build folders are mapped away, so that where a build happens
# leaves no trace in what it makes.
#
# Not in sanitizer or fuzz builds, where the sanitizers' own instrumentation
# clashes with fortified functions; a build without optimisation leaves out
# the fortified functions, which need it.

option(CALVANE_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" ON)
find_program(CALVANE_DPKG_BUILDFLAGS dpkg-buildflags)

if(CALVANE_HARDENING AND CALVANE_DPKG_BUILDFLAGS AND NOT CALVANE_SANITIZE AND NOT CALVANE_FUZZ)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                    ${CALVANE_DPKG_BUILDFLAGS} --get ${kind}
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE calvane_${kind}
            OUTPUT_STRIP_TRAILING_WHITESPACE
            COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    # Stack clash and control-flow protection are part of the hardening from
    # dpkg 1.22 on; Debian 12's dpkg-buildflags (1.21) gives neither yet.
    include(CheckCXXCompilerFlag)
    check_cxx_compiler_flag(-fstack-clash-protection calvane_has_stack_clash_protection)
    if(calvane_has_stack_clash_protection AND NOT calvane_CXXFLAGS MATCHES "-fstack-clash-protection")
        string(APPEND calvane_CXXFLAGS " -fstack-clash-protection")
    endif()
    check_cxx_compiler_flag(-fcf-protection calvane_has_cf_protection)
    if(calvane_has_cf_protection AND NOT calvane_CXXFLAGS MATCHES "-fcf-protection")
        string(APPEND calvane_CXXFLAGS " -fcf-protection")
    endif()
    if(CMAKE_BUILD_TYPE STREQUAL "Debug")
        string(REGEX REPLACE "-D_FORTIFY_SOURCE=[0-9]" "" calvane_CPPFLAGS "${calvane_CPPFLAGS}")
    endif()
    # The build folder's own path, after the source folder's (which
    # dpkg-buildflags maps as the current folder): the later map wins.
    string(APPEND CMAKE_CXX_FLAGS " ${calvane_CPPFLAGS} ${calvane_CXXFLAGS} -ffile-prefix-map=${PROJECT_BINARY_DIR}=build")
    foreach(kind EXE SHARED MODULE)
        string(APPEND CMAKE_${kind}_LINKER_FLAGS " ${calvane_LDFLAGS}")
    endforeach()
    message(STATUS "Hardening flags (dpkg-buildflags): ${calvane_CPPFLAGS} ${calvane_CXXFLAGS} ${calvane_LDFLAGS}")
elseif(CALVANE_HARDENING AND NOT CALVANE_DPKG_BUILDFLAGS)
    message(STATUS "dpkg-buildflags not found: built without Debian's hardening flags")
endif()
