# The Debian package: kvor-mz, kvor-mz-cli and kvor-mz-sim with their run-time files in
# /usr/lib/kvor-mz (the programs look beside themselves for them), links in /usr/bin, a desktop
# entry and an icon. The dependencies come from the built binaries (dpkg-shlibdeps).

include(GNUInstallDirs)
set(KVOR_LIB_DIR "lib/kvor-mz")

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

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "kvor-mz")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "K-VOR-MZ-Vediv developers <kvor-mz@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "K-VOR MZ laser line sensors: desktop program, command-line tool and simulated sensor")
set(CPACK_PACKAGE_DESCRIPTION "kvor-mz sets up, watches and records K-VOR MZ laser line sensors on an RS-232 line; kvor-mz-cli does the same from scripts; kvor-mz-sim is a simulated sensor on a pseudo-terminal for trying either without hardware.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "electronics")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
