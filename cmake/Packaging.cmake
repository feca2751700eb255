# The Debian package: kvor-mz, kvor-mz-cli and kvor-mz-sim with their run-time files in
# /usr/lib/kvor-mz (the programs look beside themselves for them), links in /usr/bin, a desktop
# entry and an icon, the manual pages (made by help2man from the programs' own help), bash
# completion for kvor-mz-cli, the systemd template unit of the MQTT stream, the copyright file and
# the changelog. The dependencies come from the built binaries (dpkg-shlibdeps).

include(GNUInstallDirs)
set(KVOR_LIB_DIR "lib/kvor-mz")
set(KVOR_DOC_DIR "share/doc/kvor-mz")

# The one place the maintainer's name and address are kept: the package's control file, its
# changelog and its copyright file take them from here.
set(KVOR_MAINTAINER "K-VOR-MZ-Vediv developers <kvor-mz@kvor-mz.example.org>"
    CACHE STRING "The package's maintainer: Name <address>")

set(kvor_programs kvor-mz kvor-mz-cli)
if(TARGET kvor-mz-sim)
  list(APPEND kvor_programs kvor-mz-sim)
endif()
install(TARGETS ${kvor_programs} RUNTIME DESTINATION ${KVOR_LIB_DIR})

foreach(f IN LISTS KVOR_DATA_FILES)
  get_filename_component(name "${f}" NAME)
  if(NOT name STREQUAL "README.md")
    install(FILES "${f}" DESTINATION ${KVOR_LIB_DIR})
  endif()
endforeach()

# Relative links, so the package can be unpacked anywhere and still find its programs.
foreach(program IN LISTS kvor_programs)
  set(link "${CMAKE_BINARY_DIR}/package-links/${program}")
  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/package-links")
  file(CREATE_LINK "../${KVOR_LIB_DIR}/${program}" "${link}" SYMBOLIC)
  install(FILES "${link}" DESTINATION bin)
endforeach()

install(FILES packaging/kvor-mz.desktop DESTINATION share/applications)
install(FILES packaging/kvor-mz.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES packaging/bash-completion/kvor-mz-cli DESTINATION share/bash-completion/completions)
install(FILES "packaging/systemd/kvor-mz-stream@.service" DESTINATION lib/systemd/system)
install(FILES packaging/systemd/kvor-mz-stream.default DESTINATION ${KVOR_DOC_DIR}/examples)

# The changelog's date makes the manual pages' date too, so that a rebuild gives the same bytes.
configure_file(packaging/debian/changelog.in "${CMAKE_BINARY_DIR}/debian/changelog" @ONLY)
configure_file(packaging/debian/copyright.in "${CMAKE_BINARY_DIR}/debian/copyright" @ONLY)
file(STRINGS "${CMAKE_BINARY_DIR}/debian/changelog" kvor_changelog_date REGEX "^ -- ")
string(REGEX REPLACE "^.*>  " "" kvor_changelog_date "${kvor_changelog_date}")
execute_process(COMMAND date -d "${kvor_changelog_date}" +%s
                OUTPUT_VARIABLE KVOR_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE)
set(kvor_changelog_gz "${CMAKE_BINARY_DIR}/debian/changelog.gz")
add_custom_command(OUTPUT "${kvor_changelog_gz}"
  COMMAND gzip -9nc "${CMAKE_BINARY_DIR}/debian/changelog" > "${kvor_changelog_gz}"
  DEPENDS "${CMAKE_BINARY_DIR}/debian/changelog" VERBATIM)
install(FILES "${kvor_changelog_gz}" DESTINATION ${KVOR_DOC_DIR})
install(FILES "${CMAKE_BINARY_DIR}/debian/copyright" DESTINATION ${KVOR_DOC_DIR})

# The manual pages, from each program's --help (kvor-mz-cli's commands from their own --help).
find_program(KVOR_HELP2MAN help2man REQUIRED)
set(kvor_man_names
  "kvor-mz=set up, watch and record K-VOR MZ laser line sensors"
  "kvor-mz-cli=K-VOR MZ laser line sensors from the command line"
  "kvor-mz-sim=a simulated K-VOR MZ laser line sensor")
set(kvor_man_pages "")
foreach(entry IN LISTS kvor_man_names)
  string(REPLACE "=" ";" entry "${entry}")
  list(GET entry 0 program)
  list(GET entry 1 what)
  if(NOT TARGET ${program})
    continue()
  endif()
  set(page "${CMAKE_BINARY_DIR}/man/${program}.1")
  set(includes --include=${PROJECT_SOURCE_DIR}/packaging/man/${program}.h2m)
  set(extra_depends "")
  if(program STREQUAL "kvor-mz-cli")
    set(sections "${CMAKE_BINARY_DIR}/man/kvor-mz-cli-sections.h2m")
    add_custom_command(OUTPUT "${sections}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/man"
      COMMAND "${PROJECT_SOURCE_DIR}/packaging/man/cli-sections" $<TARGET_FILE:kvor-mz-cli> > "${sections}"
      DEPENDS kvor-mz-cli "${PROJECT_SOURCE_DIR}/packaging/man/cli-sections" VERBATIM)
    list(PREPEND includes --include=${sections})
    set(extra_depends "${sections}")
  endif()
  add_custom_command(OUTPUT "${page}.gz"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/man"
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen SOURCE_DATE_EPOCH=${KVOR_RELEASE_EPOCH}
            ${KVOR_HELP2MAN} --no-info --no-discard-stderr --version-string=${PROJECT_VERSION}
            "--name=${what}" ${includes} --output=${page} $<TARGET_FILE:${program}>
    COMMAND gzip -9nf "${page}"
    DEPENDS ${program} "${PROJECT_SOURCE_DIR}/packaging/man/${program}.h2m" ${extra_depends}
    VERBATIM)
  list(APPEND kvor_man_pages "${page}.gz")
endforeach()
add_custom_target(kvor-package-files ALL DEPENDS ${kvor_man_pages} "${kvor_changelog_gz}")
install(FILES ${kvor_man_pages} DESTINATION share/man/man1)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "kvor-mz")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${KVOR_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "K-VOR MZ laser line sensors: program, tool and simulator")
set(CPACK_PACKAGE_DESCRIPTION "kvor-mz sets up, watches and records K-VOR MZ laser line sensors on an
RS-232 line. kvor-mz-cli does the same from scripts and streams a sensor's
measurements to an MQTT broker. kvor-mz-sim is a simulated sensor on a
pseudo-terminal for trying either without hardware.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "electronics")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
