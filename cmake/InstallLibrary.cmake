# Installs the library, its headers, the CMake package (find_package(KelVrmlA))
# and the pkg-config file (kelvrmla), all at the GNU install directories.
# Install components: `dev` is what building against the library needs,
# `lib` the shared library that programs load at run time.
include(CMakePackageConfigHelpers)

set(KELVRML_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/KelVrmlA)
# The library folder as the install script sees it, with the prefix given then.
if(IS_ABSOLUTE ${CMAKE_INSTALL_LIBDIR})
  set(installed_libdir ${CMAKE_INSTALL_LIBDIR})
else()
  set(installed_libdir "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}")
endif()

# The headers are whatever the target's HEADERS file set holds, wherever its
# sources lie.
install(TARGETS KelVrmlA EXPORT KelVrmlATargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT lib NAMELINK_COMPONENT dev
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT lib
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
install(EXPORT KelVrmlATargets
  NAMESPACE KelVrmlA::
  DESTINATION ${KELVRML_CMAKE_DIR}
  COMPONENT dev)

# A stripped install (`cmake --install --strip`, and so the Debian package)
# drops the static library's debug information: a program linked against it
# would carry it all. CMake strips only programs and shared libraries, and
# only whole, so this strips as Debian's dh_strip does.
get_target_property(library_type KelVrmlA TYPE)
if(library_type STREQUAL "STATIC_LIBRARY" AND CMAKE_STRIP)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      set(archive \"\$ENV{DESTDIR}${installed_libdir}/$<TARGET_FILE_NAME:KelVrmlA>\")
      message(STATUS \"Stripping debug information: \${archive}\")
      execute_process(
        COMMAND \"${CMAKE_STRIP}\" --strip-debug --enable-deterministic-archives
                --remove-section=.comment --remove-section=.note \"\${archive}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()" COMPONENT dev)
endif()

configure_package_config_file(
  ${PROJECT_SOURCE_DIR}/cmake/KelVrmlAConfig.cmake.in
  ${PROJECT_BINARY_DIR}/KelVrmlAConfig.cmake
  INSTALL_DESTINATION ${KELVRML_CMAKE_DIR})
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/KelVrmlAConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/KelVrmlAConfig.cmake
  ${PROJECT_BINARY_DIR}/KelVrmlAConfigVersion.cmake
  DESTINATION ${KELVRML_CMAKE_DIR}
  COMPONENT dev)

# The .pc file names the prefix it is installed into, found at install time
# (`cmake --install --prefix P` chooses it then), as a plain absolute path.
# A static library's users link its dependencies themselves.
set(KELVRMLA_PC_REQUIRES "")
if(NOT BUILD_SHARED_LIBS)
  set(KELVRMLA_PC_REQUIRES ${KELVRMLA_PC_REQUIRES_PRIVATE})
  set(KELVRMLA_PC_REQUIRES_PRIVATE "")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE ${CMAKE_INSTALL_${dir}})
    set(KELVRMLA_PC_${dir} ${CMAKE_INSTALL_${dir}})
  else()
    set(KELVRMLA_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
# Everything but the prefix now; the prefix's placeholder stays for install.
set(KELVRMLA_PC_PREFIX "@KELVRMLA_PC_PREFIX@")
set(pc_template ${PROJECT_BINARY_DIR}/kelvrmla.pc.install)
configure_file(${PROJECT_SOURCE_DIR}/cmake/kelvrmla.pc.in ${pc_template} @ONLY)
install(CODE "
  cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_PREFIX NORMALIZE OUTPUT_VARIABLE KELVRMLA_PC_PREFIX)
  string(REGEX REPLACE \"(.)/+$\" \"\\\\1\" KELVRMLA_PC_PREFIX \"\${KELVRMLA_PC_PREFIX}\")
  configure_file(\"${pc_template}\" \"${PROJECT_BINARY_DIR}/pkgconfig/kelvrmla.pc\" @ONLY)
  file(INSTALL DESTINATION \"${installed_libdir}/pkgconfig\" TYPE FILE
       FILES \"${PROJECT_BINARY_DIR}/pkgconfig/kelvrmla.pc\")" COMPONENT dev)
