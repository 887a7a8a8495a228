# The programs a user runs: built by the target `programs` (what `make run`
# builds: no tests), installed with their manual pages, and packaged.
include(GNUInstallDirs)
add_custom_target(programs)

# user_program(NAME): NAME's target joins `programs` and the install; its
# manual page is written at build time from `NAME --help` (with man/NAME.txt
# for the NAME line and the examples), and a test checks the page against the
# help text.
function(user_program name)
  set(page ${CMAKE_BINARY_DIR}/man/${name}.1)
  set(extra ${CMAKE_SOURCE_DIR}/man/${name}.txt)
  set(depends ${name} ${CMAKE_SOURCE_DIR}/scripts/make-man.sh)
  if(EXISTS ${extra})
    list(APPEND depends ${extra})
  endif()
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/make-man.sh $<TARGET_FILE:${name}> ${name} ${PROJECT_VERSION} ${extra} ${page}
    DEPENDS ${depends}
    COMMENT "Writing the manual page of ${name}")
  add_custom_target(${name}-man ALL DEPENDS ${page})
  add_dependencies(programs ${name} ${name}-man)
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  if(BUILD_TESTS)
    add_test(NAME man.${name} COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-man.sh $<TARGET_FILE:${name}> ${page})
  endif()
endfunction()

install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# `make package`: a Debian package of the installed files. Its dependencies are
# the shared libraries the programs link (dpkg-shlibdeps), so MPI is one only
# when satfolio was built with it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME satsolvers)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "SAT solvers velmora and crandelvox, the portfolio runner satfolio and the answer and proof checker satcheck")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "satsolvers developers <satsolvers@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)

# The package built once and unpacked into a scratch root (not in the sanitizer
# build: a package is made of Release programs).
if(BUILD_TESTS AND NOT SANITIZE)
  find_program(DPKG_DEB dpkg-deb)
  if(DPKG_DEB)
    add_test(NAME package.deb COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-package.sh ${CMAKE_BINARY_DIR})
    set_tests_properties(package.deb PROPERTIES TIMEOUT 300)
  endif()
endif()
