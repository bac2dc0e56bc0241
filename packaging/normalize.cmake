# Runs in CPack's staging folder before each package is made. The archives and the
# installer store each file's mode and time: give them the modes that install() meant,
# whatever the umask of the checkout and the build, and the time of SOURCE_DATE_EPOCH.
set(staged ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
execute_process(COMMAND chmod -R u=rwX,go=rX ${staged} COMMAND_ERROR_IS_FATAL ANY)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND find ${staged} -exec touch -h -d @$ENV{SOURCE_DATE_EPOCH} {} +
        COMMAND_ERROR_IS_FATAL ANY)
endif()

# The installer's `File /r`, and CPack's lists for the uninstaller, take each folder's
# files in the order the file system gives them: name them one by one, sorted.
if(CPACK_GENERATOR STREQUAL "NSIS")
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${staged} ${staged}/*)
    list(SORT files)
    set(install "")
    set(delete "")
    set(folder "-")
    foreach(file IN LISTS files)
        get_filename_component(dir "${file}" DIRECTORY)
        string(REPLACE "/" "\\" dir "${dir}")
        string(REPLACE "/" "\\" file "${file}")
        if(NOT dir STREQUAL folder)
            set(folder "${dir}")
            if(dir STREQUAL "")
                string(APPEND install "  SetOutPath \"$INSTDIR\"\n")
            else()
                string(APPEND install "  SetOutPath \"$INSTDIR\\${dir}\"\n")
            endif()
        endif()
        string(APPEND install "  File \"\${INST_DIR}\\${file}\"\n")
        string(APPEND delete "  Delete \"$INSTDIR\\${file}\"\n")
    endforeach()
    string(APPEND install "  SetOutPath \"$INSTDIR\"\n")
    set(CPACK_NSIS_FULL_INSTALL "${install}")
    set(CPACK_NSIS_DELETE_FILES "${delete}")

    # Inner folders before the folders that hold them.
    file(GLOB_RECURSE dirs LIST_DIRECTORIES true RELATIVE ${staged} ${staged}/*)
    list(SORT dirs ORDER DESCENDING)
    set(remove "")
    foreach(dir IN LISTS dirs)
        if(IS_DIRECTORY ${staged}/${dir})
            string(REPLACE "/" "\\" dir "${dir}")
            string(APPEND remove "  RMDir \"$INSTDIR\\${dir}\"\n")
        endif()
    endforeach()
    set(CPACK_NSIS_DELETE_DIRECTORIES "${remove}")
endif()
