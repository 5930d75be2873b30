# `make package`: one Debian package with the library, its headers and
# package files, the programs, their side files, desktop entry and icon.
set(KELVRML_PACKAGE_MAINTAINER "KelVrmlA developers <kelvrmla@example.org>"
  CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvrmla)
set(CPACK_PACKAGE_VENDOR "KelVrmlA developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "C++ library that writes VRML 2.0 scenes, with an examples window")
set(CPACK_PACKAGE_DESCRIPTION
  "KelVrmlA builds VRML 2.0 scenes in memory (groups, transforms, shapes,
geometry, viewpoints, backgrounds) and writes them as text that VRML viewers
open. The package holds the C++20 library with its headers, CMake package and
pkg-config file, the examples window kel_vrml_test and the command-line tool
kel_vrml_scene.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KELVRML_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Dependencies are those of the shared libraries the programs link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(BUILD_SHARED_LIBS)
  # Our own shared library is in the package, not a dependency; the package
  # declares it for others (shlibs) and runs ldconfig.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/KelVrmlA)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
endif()
# The window needs a platform plugin, which Qt only recommends: X11's is in
# qt6-qpa-plugins, Wayland's in qt6-wayland.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
# Programs linking the static library link zlib and the faster compressors
# themselves; the package's CMake config asks for them.
if(KELVRMLA_USES_ZLIB AND NOT BUILD_SHARED_LIBS)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", zlib1g-dev")
  if(KELVRMLA_USES_ISAL OR KELVRMLA_USES_LIBDEFLATE)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", pkg-config")
  endif()
  if(KELVRMLA_USES_ISAL)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libisal-dev")
  endif()
  if(KELVRMLA_USES_LIBDEFLATE)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libdeflate-dev")
  endif()
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "view3dscene, qt6-wayland")

include(CPack)
