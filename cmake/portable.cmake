# The portable player (option SAVER_PORTABLE, with the toolchain cmake/portable-linux.cmake): the
# player alone, its codecs, FreeType and zlib linked statically from the Debian 11 system, which
# holds only their static archives (scripts/portable removes the others). A static archive does
# not bring its own dependencies: they come from the libraries' pkg-config files.
if(NOT CMAKE_SYSROOT)
  message(FATAL_ERROR "SAVER_PORTABLE builds with the toolchain cmake/portable-linux.cmake")
endif()
set(SAVER_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(SAVER_BUILD_BENCH OFF CACHE BOOL "" FORCE)
set(SAVER_BUILD_FUZZ OFF CACHE BOOL "" FORCE)

pkg_check_modules(PORTABLE_CODECS REQUIRED libtiff-4 freetype2 libpng zlib)
set_property(TARGET TIFF::TIFF APPEND PROPERTY INTERFACE_LINK_LIBRARIES ${PORTABLE_CODECS_STATIC_LIBRARIES})
set_property(TARGET Freetype::Freetype APPEND PROPERTY INTERFACE_LINK_LIBRARIES
             ${PORTABLE_CODECS_STATIC_LIBRARIES})

# SDL2 built by scripts/portable as a static library only.
find_package(SDL2 REQUIRED CONFIG)
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 INTERFACE IMPORTED)
  target_link_libraries(SDL2::SDL2 INTERFACE SDL2::SDL2-static)
endif()
