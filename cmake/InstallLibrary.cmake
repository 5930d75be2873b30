# Installs the library, its headers, the CMake package (find_package(KelVrmlA))
# and the pkg-config file (kelvrmla), all at the GNU install directories.
include(CMakePackageConfigHelpers)

set(KELVRML_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/KelVrmlA)

install(TARGETS KelVrmlA EXPORT KelVrmlATargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT KelVrmlATargets
  NAMESPACE KelVrmlA::
  DESTINATION ${KELVRML_CMAKE_DIR})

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
  DESTINATION ${KELVRML_CMAKE_DIR})

# The .pc file finds the prefix from its own place, so the same file works
# from `cmake --install --prefix P` and from the Debian package.
# A static library's users link its dependencies themselves.
set(KELVRMLA_PC_REQUIRES "")
if(NOT BUILD_SHARED_LIBS)
  set(KELVRMLA_PC_REQUIRES ${KELVRMLA_PC_REQUIRES_PRIVATE})
  set(KELVRMLA_PC_REQUIRES_PRIVATE "")
endif()
set(pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE ${pc_dir})
  set(KELVRMLA_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
else()
  file(RELATIVE_PATH to_prefix ${CMAKE_INSTALL_PREFIX}/${pc_dir} ${CMAKE_INSTALL_PREFIX})
  string(REGEX REPLACE "/$" "" to_prefix ${to_prefix})
  set(KELVRMLA_PC_PREFIX "\${pcfiledir}/${to_prefix}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE ${CMAKE_INSTALL_${dir}})
    set(KELVRMLA_PC_${dir} ${CMAKE_INSTALL_${dir}})
  else()
    set(KELVRMLA_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/kelvrmla.pc.in ${PROJECT_BINARY_DIR}/kelvrmla.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kelvrmla.pc DESTINATION ${pc_dir})
