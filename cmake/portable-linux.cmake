# Toolchain of the portable Linux player: the project's own compiler, building against a Debian 11
# system (glibc 2.31) that scripts/portable makes from Debian's archive. What is linked against
# it runs on that C library and any newer one. C++'s runtime (libstdc++, libgcc) is linked
# statically: the compiler's own, which is newer than Debian 11's; the few C library symbols it
# takes from newer systems are supplied by src/programs/saver/glibc_baseline.c.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

if(NOT SAVER_PORTABLE_DEPS)
  get_filename_component(SAVER_PORTABLE_DEPS "${CMAKE_CURRENT_LIST_DIR}/../build-portable/_deps" ABSOLUTE)
endif()
set(SAVER_PORTABLE_DEPS "${SAVER_PORTABLE_DEPS}" CACHE PATH "What scripts/portable made: the Debian 11 systems")
set(CMAKE_SYSROOT "${SAVER_PORTABLE_DEPS}/debian11")
if(NOT EXISTS "${CMAKE_SYSROOT}/usr/include/stdio.h")
  message(FATAL_ERROR "No Debian 11 system at ${CMAKE_SYSROOT}: scripts/portable makes it")
endif()

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
# The compiler's own search paths lead to this system's libraries first: the Debian 11 ones come
# before them, start files included.
set(_libdirs "-L${CMAKE_SYSROOT}/usr/lib/x86_64-linux-gnu -L${CMAKE_SYSROOT}/lib/x86_64-linux-gnu")
# Every saver carries a copy of the player: code it never calls is left out.
set(CMAKE_C_FLAGS_INIT "-B${CMAKE_SYSROOT}/usr/lib/x86_64-linux-gnu/ -ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "-B${CMAKE_SYSROOT}/usr/lib/x86_64-linux-gnu/ -ffunction-sections -fdata-sections")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_libdirs} -static-libstdc++ -static-libgcc -Wl,--as-needed -Wl,--gc-sections")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_libdirs} -static-libstdc++ -static-libgcc")

# Libraries and headers come from the Debian 11 system (what was built for it lies in its
# /usr/local), programs from this machine.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${CMAKE_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR}
    "${CMAKE_SYSROOT}/usr/local/lib/pkgconfig:${CMAKE_SYSROOT}/usr/lib/x86_64-linux-gnu/pkgconfig:${CMAKE_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
