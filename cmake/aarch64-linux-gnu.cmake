# Cross build for 64-bit Arm with Debian's cross compiler. The arm64
# libraries come from multiarch (dpkg --add-architecture arm64), so they live
# in the host's /usr/lib/aarch64-linux-gnu, not in a separate sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# pkg-config must see the arm64 .pc files only, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Executables are static. The cross libc (/usr/aarch64-linux-gnu) and the
# multiarch arm64 libc are different builds of glibc; a dynamic executable
# under qemu gets the cross loader with the multiarch libc and hangs.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
# CMake resets the library suffixes after reading this file; the override
# file is read after that, so find_library and pkg-config targets pick .a.
set(CMAKE_USER_MAKE_RULES_OVERRIDE ${CMAKE_CURRENT_LIST_DIR}/staticLibraries.cmake)

# The build runs its own tools (makeFont, the test discovery) and ctest runs
# the tests, all through qemu.
find_program(QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_AARCH64} -L /usr/aarch64-linux-gnu)
