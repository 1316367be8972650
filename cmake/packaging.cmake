# What gets installed, and the Debian package. The project version is the only place the version
# is written: --version (src/CMakeLists.txt), the man page's footer and the package names take it
# from there.

# For scripts/release, which names the source and web archives after it.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/VERSION CONTENT "${PROJECT_VERSION}\n")

# The man page with the version in its footer, the changelog and the README, compressed the way
# Debian wants them: maximum compression, no name or time stamp in the header.
set(TARVELO_PACKAGING_DIR ${PROJECT_BINARY_DIR}/packaging)
find_program(TARVELO_GZIP gzip REQUIRED)
configure_file(${PROJECT_SOURCE_DIR}/tarvelo.1 ${TARVELO_PACKAGING_DIR}/tarvelo.1 @ONLY)
add_custom_command(OUTPUT ${TARVELO_PACKAGING_DIR}/tarvelo.1.gz
  COMMAND ${TARVELO_GZIP} -9nkf ${TARVELO_PACKAGING_DIR}/tarvelo.1
  DEPENDS ${TARVELO_PACKAGING_DIR}/tarvelo.1 VERBATIM)
foreach(document IN ITEMS packaging/changelog README.md)
  get_filename_component(name ${document} NAME)
  add_custom_command(OUTPUT ${TARVELO_PACKAGING_DIR}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${document} ${TARVELO_PACKAGING_DIR}
    COMMAND ${TARVELO_GZIP} -9nf ${TARVELO_PACKAGING_DIR}/${name}
    DEPENDS ${PROJECT_SOURCE_DIR}/${document} VERBATIM)
endforeach()
add_custom_target(tarvelo_documents ALL DEPENDS ${TARVELO_PACKAGING_DIR}/tarvelo.1.gz
  ${TARVELO_PACKAGING_DIR}/changelog.gz ${TARVELO_PACKAGING_DIR}/README.md.gz)

include(GNUInstallDirs)
install(TARGETS tarvelo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the package's) also drops the compilers' identification notes.
if(CMAKE_OBJCOPY)
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:tarvelo>\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")
endif()
install(FILES ${TARVELO_PACKAGING_DIR}/tarvelo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/copyright ${TARVELO_PACKAGING_DIR}/changelog.gz
  ${TARVELO_PACKAGING_DIR}/README.md.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(TARVELO_PACKAGE_MAINTAINER "Tarvelo developers <tarvelo@example.org>"
  CACHE STRING "Name and address of the package's maintainer")
set(CPACK_PACKAGE_NAME tarvelo)
set(CPACK_PACKAGE_VENDOR "Tarvelo developers")
set(CPACK_PACKAGE_CONTACT ${TARVELO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "self-test questionnaire for depression in a text terminal")
set(CPACK_PACKAGE_DESCRIPTION [=[
Tarvelo shows a title screen, asks ten statements about mood, each answered
with 1 (yes) or 0 (no), and shows one of three results with advice and the
number of a crisis line. It runs in any text terminal, and reads answers from
a file when its input is redirected. Nothing is saved.

It is a screening aid, not a diagnosis: only a doctor, psychologist or other
professional can tell whether someone has depression.
]=])
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The terminfo library is loaded at run time (src/tty/terminfo_entry.h), so the shared-library
# dependencies do not name it.
if(TARVELO_TERMINFO)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS libtinfo6)
endif()
include(CPack)
