# With KELVRML_DEBIAN_BUILD_FLAGS (set by `make package`), everything is
# compiled and linked with the flags Debian builds its packages with, taken
# from dpkg-buildflags at configure time, all hardening included: stack
# protector, _FORTIFY_SOURCE, format checks, read-only relocations and
# immediate binding (-z now).
option(KELVRML_DEBIAN_BUILD_FLAGS "Compile and link with the flags of dpkg-buildflags" OFF)
if(NOT KELVRML_DEBIAN_BUILD_FLAGS)
  return()
endif()

find_program(KELVRML_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
# Run in the source tree, so that the file prefix map shortens its paths.
function(kelvrml_dpkg_buildflags name out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${KELVRML_DPKG_BUILDFLAGS} --get ${name}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()

kelvrml_dpkg_buildflags(CPPFLAGS deb_cppflags)
kelvrml_dpkg_buildflags(CXXFLAGS deb_cxxflags)
kelvrml_dpkg_buildflags(LDFLAGS deb_ldflags)
message(STATUS "Debian build flags: ${deb_cppflags} ${deb_cxxflags} | ${deb_ldflags}")
string(APPEND CMAKE_CXX_FLAGS " ${deb_cppflags} ${deb_cxxflags}")
foreach(kind EXE SHARED MODULE)
  string(APPEND CMAKE_${kind}_LINKER_FLAGS " ${deb_ldflags}")
endforeach()
