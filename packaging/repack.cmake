# Runs after CPack has made its packages, and makes two of them again so that the same
# source gives the same bytes anywhere:
# - CPack's zip lists each folder's files in the order the file system gives them;
# - CPack's .deb counts each folder's own size into Installed-Size, which depends on
#   the file system (4 KiB on ext4, far less on tmpfs).
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(package MATCHES "\\.zip$")
        # Sorted entries, no owners; the DOS times are UTC.
        get_filename_component(top ${CPACK_TEMPORARY_INSTALL_DIRECTORY} DIRECTORY)
        get_filename_component(name ${CPACK_TEMPORARY_INSTALL_DIRECTORY} NAME)
        file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${top} ${top}/${name}/*)
        list(APPEND entries ${name})
        list(SORT entries)
        list(JOIN entries "\n" list)
        file(WRITE ${top}/zip-entries "${list}\n")
        file(REMOVE ${package})
        execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC zip -X -q -9 -@ ${package}
            INPUT_FILE ${top}/zip-entries WORKING_DIRECTORY ${top} COMMAND_ERROR_IS_FATAL ANY)
    elseif(package MATCHES "\\.deb$")
        # Debian's own count: each file's size in whole KiB, 1 KiB for each folder or
        # link; the package made again with dpkg-deb, which clamps its times to
        # SOURCE_DATE_EPOCH.
        set(tree ${CPACK_TOPLEVEL_DIRECTORY}/repack)
        file(REMOVE_RECURSE ${tree})
        execute_process(COMMAND dpkg-deb --raw-extract ${package} ${tree}
            COMMAND_ERROR_IS_FATAL ANY)
        set(kib 0)
        file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${tree} ${tree}/*)
        foreach(entry IN LISTS entries)
            if(entry MATCHES "^DEBIAN(/|$)")
                continue()
            elseif(IS_SYMLINK ${tree}/${entry} OR IS_DIRECTORY ${tree}/${entry})
                math(EXPR kib "${kib} + 1")
            else()
                file(SIZE ${tree}/${entry} bytes)
                math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
            endif()
        endforeach()
        file(READ ${tree}/DEBIAN/control control)
        string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n"
            control "${control}")
        file(WRITE ${tree}/DEBIAN/control "${control}")
        execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip --build ${tree} ${package}
            OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
        file(REMOVE_RECURSE ${tree})
    endif()
endforeach()
