# The tests cross-built for Windows and run under wine by ./scripts/windows-test: the serial
# layer's contract suite on SimPorts and on the QSerialPort adapter over TCP, and the Windows
# rules for port names and the user's folders. ctest does not run them here (they are Windows
# programs); the script runs each one and reads its result.

# GoogleTest from Debian's source of it (the googletest package), built with the same compiler.
set(KVOR_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest's source tree")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${KVOR_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

add_library(kvor_test_support STATIC support/sim_ports.cpp support/virtual_pump.cpp
                                     support/temp_dir.cpp)
target_include_directories(kvor_test_support PUBLIC . ${PROJECT_SOURCE_DIR})
target_link_libraries(kvor_test_support PUBLIC kvor_core kvor_sim gtest)

add_executable(kvor_tests_serial_contract qt/serial_contract_test.cpp)
target_link_libraries(kvor_tests_serial_contract PRIVATE kvor_test_support kvor_qt ws2_32 gtest_main)

add_executable(kvor_tests_windows windows/windows_rules_test.cpp)
target_link_libraries(kvor_tests_windows PRIVATE kvor_test_support kvor_qt gtest_main)

add_custom_target(kvor_windows_tests DEPENDS kvor_tests_serial_contract kvor_tests_windows)
