# Cross build for 64-bit ARM Linux with Debian's cross compiler and the
# project's libraries installed as :arm64 packages (scripts/setup --arm64).
# The build-time tools and the tests run under qemu-aarch64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
find_program(GRISK_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${GRISK_QEMU_AARCH64}")
# GCC notes, at every use of a pair of floats, an ABI change from 2019 that
# concerns only code mixing compilers of before and after; there is none.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")

# Libraries and pkg-config files come from the arm64 multiarch folders only;
# headers are shared with the host (Debian's are the same for both).
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# libpq-dev cannot be installed for two architectures at once: the server links
# the arm64 runtime library, libpq5:arm64, with the host's headers (the client
# API's headers are the same on both).
if(NOT PostgreSQL_LIBRARY AND EXISTS /usr/lib/aarch64-linux-gnu/libpq.so.5)
  set(PostgreSQL_LIBRARY /usr/lib/aarch64-linux-gnu/libpq.so.5 CACHE FILEPATH "libpq for arm64")
endif()
