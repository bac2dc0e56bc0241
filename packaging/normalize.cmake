# Runs in CPack's staging folder before each package is made. The archives and the
# installer store each file's mode and time: give them the modes that install() meant,
# whatever the umask of the checkout and the build, and the time of SOURCE_DATE_EPOCH.
set(staged ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
execute_process(COMMAND chmod -R u=rwX,go=rX ${staged} COMMAND_ERROR_IS_FATAL ANY)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND find ${staged} -exec touch -h -d @$ENV{SOURCE_DATE_EPOCH} {} +
        COMMAND_ERROR_IS_FATAL ANY)
endif()
