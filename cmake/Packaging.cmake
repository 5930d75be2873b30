# `make package`: Debian packages as Debian ships a library, one package per
# install component:
#   dev       libkelvrmla-dev    headers, static library, CMake package, kelvrmla.pc
#   lib       libkelvrmla1       the shared library (BUILD_SHARED_LIBS only)
#   examples  kel-vrml-examples  kel_vrml_test, kel_vrml_scene, side files,
#                                menu entry, icon, manual pages
# Every package holds /usr/share/doc/<package>/copyright and
# changelog.Debian.gz. Another package is one more component: install its
# files with COMPONENT <name> and call kelvrml_debian_package(<name> ...)
# below.
set(KELVRML_PACKAGE_MAINTAINER "KelVrmlA developers <kelvrmla@example.org>"
  CACHE STRING "Maintainer named in the Debian packages")
find_program(KELVRML_GZIP gzip REQUIRED)

set(debian_dir ${PROJECT_SOURCE_DIR}/cmake/debian)
set(debian_out ${PROJECT_BINARY_DIR}/debian)

# The changelog's latest entry gives the Debian revision; its upstream
# version has to be the project's.
file(STRINGS ${debian_dir}/changelog latest_entry LIMIT_COUNT 1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${debian_dir}/changelog)
if(NOT latest_entry MATCHES "^kelvrmla \\(([^)]+)-([^)-]+)\\) ")
  message(FATAL_ERROR "cmake/debian/changelog: cannot read the version of: ${latest_entry}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "cmake/debian/changelog is at ${CMAKE_MATCH_1}, the project at ${PROJECT_VERSION}")
endif()
set(KELVRML_DEBIAN_REVISION ${CMAKE_MATCH_2})

# The copyright file quotes the licence's terms from LICENSE, each line
# indented and each empty line a lone dot.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
string(FIND "${license}" "Permission is hereby granted" terms_start)
string(SUBSTRING "${license}" ${terms_start} -1 terms)
string(STRIP "${terms}" terms)
string(REGEX REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REGEX REPLACE "\n" "\n " KELVRMLA_LICENSE_PARAGRAPH " ${terms}")
configure_file(${debian_dir}/copyright.in ${debian_out}/copyright @ONLY)

# Compressed as dh_installchangelogs does: at most, without name or time.
add_custom_command(
  OUTPUT ${debian_out}/changelog.Debian.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${debian_dir}/changelog ${debian_out}/changelog.Debian
  COMMAND ${KELVRML_GZIP} -9nf ${debian_out}/changelog.Debian
  DEPENDS ${debian_dir}/changelog
  COMMENT "Debian changelog"
  VERBATIM)
add_custom_target(kelvrml_debian_changelog ALL DEPENDS ${debian_out}/changelog.Debian.gz)

set(CPACK_COMPONENTS_ALL "")

# kelvrml_debian_package(COMPONENT PACKAGE SECTION section SUMMARY line
#   DESCRIPTION text [DEPENDS deps] [RECOMMENDS deps] [NEEDS components]
#   [SHLIBDEPS] [SHARED_LIBRARY])
# Makes the install component COMPONENT the Debian package PACKAGE.
# SUMMARY is the one-line synopsis, DESCRIPTION the paragraphs below it
# (without semicolons, which CMake takes for list separators).
# SHLIBDEPS adds the dependencies of the programs and shared libraries in it,
# SHARED_LIBRARY declares its shared library to others (shlibs) and has
# ldconfig run by a trigger. NEEDS names components whose packages, at this
# very version, it depends on.
function(kelvrml_debian_package component package)
  cmake_parse_arguments(arg "SHLIBDEPS;SHARED_LIBRARY" "SECTION;SUMMARY;DESCRIPTION;DEPENDS;RECOMMENDS"
    "NEEDS" ${ARGN})
  string(TOUPPER ${component} name)
  set(CPACK_DEBIAN_${name}_PACKAGE_NAME ${package} PARENT_SCOPE)
  set(CPACK_DEBIAN_${name}_PACKAGE_SECTION ${arg_SECTION} PARENT_SCOPE)
  set(CPACK_DEBIAN_${name}_DESCRIPTION "${arg_SUMMARY}\n${arg_DESCRIPTION}" PARENT_SCOPE)
  set(CPACK_DEBIAN_${name}_PACKAGE_DEPENDS "${arg_DEPENDS}" PARENT_SCOPE)
  set(CPACK_DEBIAN_${name}_PACKAGE_RECOMMENDS "${arg_RECOMMENDS}" PARENT_SCOPE)
  set(CPACK_COMPONENT_${name}_DEPENDS ${arg_NEEDS} PARENT_SCOPE)
  set(CPACK_DEBIAN_${name}_PACKAGE_SHLIBDEPS ${arg_SHLIBDEPS} PARENT_SCOPE)
  if(arg_SHARED_LIBRARY)
    set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON PARENT_SCOPE)
    set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=" PARENT_SCOPE)
    set(CPACK_DEBIAN_${name}_PACKAGE_CONTROL_EXTRA ${debian_dir}/triggers PARENT_SCOPE)
    set(CPACK_POST_BUILD_SCRIPTS ${debian_dir}/LdconfigTrigger.cmake PARENT_SCOPE)
  endif()
  install(FILES ${debian_out}/copyright ${debian_out}/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
    COMPONENT ${component})
  set(CPACK_COMPONENTS_ALL ${CPACK_COMPONENTS_ALL} ${component} PARENT_SCOPE)
endfunction()

# kelvrml_strip_compiler_notes(COMPONENT DESTINATION TARGET...): a stripped
# install (so the packages) drops the compiler's notes (.comment) from the
# targets installed in DESTINATION, as Debian's dh_strip does; CMake's own
# stripping keeps them.
function(kelvrml_strip_compiler_notes component destination)
  if(NOT IS_ABSOLUTE ${destination})
    set(destination "\${CMAKE_INSTALL_PREFIX}/${destination}")
  endif()
  foreach(target IN LISTS ARGN)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(
          COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                  \"\$ENV{DESTDIR}${destination}/$<TARGET_FILE_NAME:${target}>\"
          COMMAND_ERROR_IS_FATAL ANY)
      endif()" COMPONENT ${component})
  endforeach()
endfunction()

set(about_library
  "KelVrmlA builds VRML 2.0 scenes in memory (groups, transforms, shapes with
appearance, ten kinds of geometry, coordinates and colours, text, viewpoints,
backgrounds, DEF and USE) and writes them as VRML 2.0, X3D classic or X3D
XML text, optionally gzip-compressed, for VRML and X3D viewers.")

get_target_property(library_type KelVrmlA TYPE)
if(library_type STREQUAL "SHARED_LIBRARY")
  kelvrml_debian_package(lib libkelvrmla${PROJECT_VERSION_MAJOR} SECTION libs
    SUMMARY "C++ library that writes VRML 2.0 and X3D scenes"
    DESCRIPTION "${about_library}\n\nThis package holds the shared library."
    SHLIBDEPS SHARED_LIBRARY)
  kelvrml_strip_compiler_notes(lib ${CMAKE_INSTALL_LIBDIR} KelVrmlA)
  set(library_needs NEEDS lib)
  set(library_depends "")
else()
  # Programs linking the static library link zlib and the faster
  # compressors themselves; the CMake package and kelvrmla.pc ask for them
  # (the CMake package through pkg-config).
  set(library_needs "")
  set(library_depends "")
  if(KELVRMLA_USES_ZLIB)
    set(library_depends "zlib1g-dev")
    if(KELVRMLA_USES_ISAL OR KELVRMLA_USES_LIBDEFLATE)
      string(APPEND library_depends ", pkg-config")
    endif()
    if(KELVRMLA_USES_ISAL)
      string(APPEND library_depends ", libisal-dev")
    endif()
    if(KELVRMLA_USES_LIBDEFLATE)
      string(APPEND library_depends ", libdeflate-dev")
    endif()
  endif()
  if(KELVRMLA_USES_FREETYPE)
    string(APPEND library_depends ", pkg-config, libfreetype-dev")
  endif()
  if(KELVRMLA_USES_FONTCONFIG)
    string(APPEND library_depends ", libfontconfig-dev")
  endif()
endif()

kelvrml_debian_package(dev libkelvrmla-dev SECTION libdevel
  SUMMARY "C++ library that writes VRML 2.0 and X3D scenes - development files"
  DESCRIPTION "${about_library}\n\nThis package holds the headers, the library to link, the CMake package
(find_package(KelVrmlA)) and the pkg-config file (kelvrmla)."
  DEPENDS "${library_depends}" ${library_needs})

if(KELVRML_BUILD_PROGRAMS)
  # The window needs a platform plugin, which Qt only recommends: X11's is in
  # qt6-qpa-plugins, Wayland's in qt6-wayland. The window's icon is drawn by
  # Qt's SVG plugin.
  kelvrml_debian_package(examples kel-vrml-examples SECTION graphics
    SUMMARY "examples window and command-line tool of the KelVrmlA VRML library"
    DESCRIPTION "${about_library}

This package holds kel_vrml_test, a desktop window that shows five example
scenes, their sources and three prebuilt samples, and opens any of them in
the desktop's VRML viewer. With it comes kel_vrml_scene, which writes the
same scenes from the command line in any of the encodings."
    DEPENDS "qt6-qpa-plugins" RECOMMENDS "view3dscene, libqt6svg6, qt6-wayland"
    SHLIBDEPS ${library_needs})
  kelvrml_strip_compiler_notes(examples ${CMAKE_INSTALL_BINDIR} kel_vrml_test kel_vrml_scene)
endif()

if(TARGET _kelvrmla)
  kelvrml_debian_package(python python3-kelvrmla SECTION python
    SUMMARY "Python module that writes VRML 2.0 and X3D scenes from numpy arrays"
    DESCRIPTION "${about_library}

This package holds the Python module kelvrmla: the whole scene model, numpy
arrays read in place, and a few calls for surfaces, meshes, points, lines,
labels and a viewpoint on everything."
    DEPENDS "python3 (>= 3.11), python3 (<< 3.12), python3-numpy" SHLIBDEPS)
  kelvrml_strip_compiler_notes(python ${KELVRML_PYTHON_INSTALL_DIR}/kelvrmla _kelvrmla)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvrmla)
set(CPACK_PACKAGE_VENDOR "KelVrmlA developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KELVRML_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_SOURCE kelvrmla)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KELVRML_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Programs and shared libraries stripped whole, the static library of its
# debug information (cmake/InstallLibrary.cmake).
set(CPACK_STRIP_FILES ON)
# Our own shared library is in a package of ours, not a dependency.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/KelVrmlA)

include(CPack)
