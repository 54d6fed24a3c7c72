# cmake -DBUILD=DIR -DPREFIX=DIR -DSIZES="16;24;..." -P check_install.cmake
# Installs the build tree into PREFIX, emptied first, and checks that exactly the programs,
# the desktop entry, the metainfo and the icons arrive, and that the installed kvtf-cli runs.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

include(GNUInstallDirs)
set(expected
    ${CMAKE_INSTALL_BINDIR}/kvtf
    ${CMAKE_INSTALL_BINDIR}/kvtf-cli
    ${CMAKE_INSTALL_DATADIR}/applications/org.kvtf.kvtf.desktop
    ${CMAKE_INSTALL_DATADIR}/metainfo/org.kvtf.kvtf.metainfo.xml)
foreach(size IN LISTS SIZES)
  list(APPEND expected ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps/org.kvtf.kvtf.png)
endforeach()
list(SORT expected)
file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed:\n  ${installed}\nexpected:\n  ${expected}")
endif()

execute_process(COMMAND ${PREFIX}/${CMAKE_INSTALL_BINDIR}/kvtf-cli eval 1+1
                OUTPUT_VARIABLE out RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT out STREQUAL "2\n")
  message(FATAL_ERROR "the installed kvtf-cli: exit ${result}, output '${out}'")
endif()
message(STATUS "installed: ${installed}")
