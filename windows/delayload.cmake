# Windows looks for a DLL that is not a KnownDLL in the program's own folder first, so a
# version.dll planted beside an unpacked marvane.exe would run inside it. The system DLLs
# that the program imports are delay-loaded instead, through import libraries made here
# from mingw-w64's own, and main() has every load search System32 only. Their first calls
# go through the helper in delayload.cpp.
function(marvane_delay_load target)
    set(dir ${CMAKE_BINARY_DIR}/delayload)
    file(MAKE_DIRECTORY ${dir})
    find_program(MINGW_NM ${MINGW_TRIPLE}-nm REQUIRED)
    find_program(MINGW_DLLTOOL ${MINGW_TRIPLE}-dlltool REQUIRED)
    foreach(dll IN LISTS ARGN)
        find_library(import_${dll} NAMES lib${dll}.a REQUIRED NO_CACHE)
        execute_process(COMMAND ${MINGW_NM} --defined-only ${import_${dll}}
            OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
        string(REGEX MATCHALL "__imp_[^\n ]+" names "${symbols}")
        list(TRANSFORM names REPLACE "^__imp_" "")
        list(REMOVE_DUPLICATES names)
        list(SORT names)
        string(JOIN "\n" exports ${names})
        # Made again only when it would change: a configure step while tests run (as
        # packaging/make's) must not relink marvane.exe under them.
        set(def "LIBRARY ${dll}.dll\nEXPORTS\n${exports}\n")
        set(old "")
        if(EXISTS ${dir}/${dll}.def)
            file(READ ${dir}/${dll}.def old)
        endif()
        if(NOT old STREQUAL def OR NOT EXISTS ${dir}/lib${dll}.a)
            file(WRITE ${dir}/${dll}.def "${def}")
            # Found under the name that the link line asks for, before mingw-w64's own.
            # dlltool names its symbols after the output path: a relative one.
            execute_process(COMMAND ${MINGW_DLLTOOL} -d ${dll}.def --output-delaylib lib${dll}.a
                WORKING_DIRECTORY ${dir} COMMAND_ERROR_IS_FATAL ANY)
        endif()
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${dir}/lib${dll}.a)
    endforeach()
    # ld sorts the import tables' pieces by the path of their library: a path relative to
    # the build folder, where the link runs, sorts the same wherever that folder is.
    file(RELATIVE_PATH relative ${CMAKE_BINARY_DIR} ${dir})
    target_link_options(${target} BEFORE PRIVATE -L${relative})
    # The helper that the first calls run, whose writes a read-only import table refuses.
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/windows/delayload.cpp)
    target_link_options(${target} PRIVATE -Wl,--wrap=__delayLoadHelper2)
endfunction()
