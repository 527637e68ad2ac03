# Deliberate skips. A folder (or test) that belongs to one kind of build says so at
# its top with one of these; everything else a folder needs must be there, or the
# configuration stops (vx_require_targets).
#   vx_native_only()   Linux builds: unit tests under the sanitizers, Linux programs
#   vx_windows_only()  both MinGW builds: deliverables, Windows stand-ins, tools and the
#                      Wine tests (each build's under its own loader)
#   vx_win64_only()    the x86_64 MinGW build: the Wine benchmark, which ./dev bench runs
macro(vx_native_only)
    if(WIN32)
        return()
    endif()
endmacro()
macro(vx_windows_only)
    if(NOT WIN32)
        return()
    endif()
endmacro()
macro(vx_win64_only)
    if(NOT VX_WIN64)
        return()
    endif()
endmacro()

# vx_require_targets(TARGET...): stops the configuration, naming what is missing, when a
# target this folder builds on is not defined (folder missing, or added too late in the
# top-level VX_FOLDERS order).
function(vx_require_targets)
    foreach(target IN LISTS ARGN)
        if(NOT TARGET ${target})
            file(RELATIVE_PATH here ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
            message(FATAL_ERROR "${here} needs the target '${target}', which is not defined")
        endif()
    endforeach()
endfunction()

# vx_native_test(NAME SOURCES ... LIBS ...): a GoogleTest program run natively,
# one CTest entry per test case. Native builds only: in a Windows build the call does
# nothing, so a folder can declare both its native and its Wine tests.
function(vx_native_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    if(WIN32)
        return()
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} gmock gtest_main)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS native)
endfunction()

# VX_WINE_RUN: the command that runs a program of this Windows build under Wine
# (scripts/wine-run with the loader of the build's bitness, also CTest's emulator), for
# test commands that start it through a wrapper such as scripts/with-serial-cameras.
if(WIN32)
    set(VX_WINE_RUN ${CMAKE_CROSSCOMPILING_EMULATOR})
endif()

# vx_wine_test(NAME [SCREEN] SOURCES ... LIBS ... DEPENDS ...): a GoogleTest program
# built for Windows and run under Wine (VX_WINE_RUN) as one CTest entry (discovery under
# Wine is slow). SCREEN: the test shows windows on the shared display and looks at them
# (screenshots, windows found by caption), so no two such tests run at once. Both
# Windows builds: the x86_64 one in 64-bit processes, the i686 one in 32-bit ones. In a
# native build the call does nothing.
function(vx_wine_test name)
    cmake_parse_arguments(T "SCREEN" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
    if(NOT WIN32)
        return()
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} gmock gtest_main)
    if(T_DEPENDS)
        add_dependencies(${name} ${T_DEPENDS})
    endif()
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES LABELS wine TIMEOUT 300)
    if(T_SCREEN)
        set_property(TEST ${name} APPEND PROPERTY RESOURCE_LOCK screen)
    endif()
endfunction()

# vx_pe_check(NAME TARGET MACHINE [EXPORTS name...]): inspects a built PE file with
# objdump: machine type (i386 or x86-64; VX_PE_MACHINE is this build's) and, if given,
# exactly these exports, the first at ordinal 1, the next at 2, and so on.
function(vx_pe_check name target machine)
    # The export names may follow the keyword or stand on their own.
    cmake_parse_arguments(P "" "" "EXPORTS" ${ARGN})
    add_test(NAME ${name}
             COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-pe ${CMAKE_OBJDUMP}
                     $<TARGET_FILE:${target}> ${machine} ${P_UNPARSED_ARGUMENTS} ${P_EXPORTS})
    set_tests_properties(${name} PROPERTIES LABELS pe)
endfunction()

# vx_add_subfolders([EXCEPT folder...]): adds every direct subfolder that has a
# CMakeLists.txt, in name order, so each piece owns its folder. A subfolder without
# one is not a piece of the build (data, fixtures, the build trees).
macro(vx_add_subfolders)
    cmake_parse_arguments(_vx "" "" "EXCEPT" ${ARGN})
    file(GLOB _vx_subs LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} *)
    list(SORT _vx_subs)
    foreach(_vx_sub IN LISTS _vx_subs)
        if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_vx_sub}
           AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_vx_sub}/CMakeLists.txt
           AND NOT _vx_sub IN_LIST _vx_EXCEPT)
            add_subdirectory(${_vx_sub})
        endif()
    endforeach()
endmacro()
