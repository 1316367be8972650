# Cross build for 64-bit ARM Linux with Debian's GNU cross toolchain; the tests run under user-mode
# QEMU with the cross sysroot as the dynamic loader's root.
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(TARVELO_CROSS_TRIPLE aarch64-linux-gnu)
set(TARVELO_CROSS_SYSROOT /usr/${TARVELO_CROSS_TRIPLE})

find_program(CMAKE_C_COMPILER ${TARVELO_CROSS_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER ${TARVELO_CROSS_TRIPLE}-g++ REQUIRED)

find_program(TARVELO_QEMU qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TARVELO_QEMU} -L ${TARVELO_CROSS_SYSROOT})

# Libraries and headers come from the cross sysroot only; programs run during the build are the
# host's.
set(CMAKE_FIND_ROOT_PATH ${TARVELO_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian has no terminfo library for the cross target without adding the architecture to the
# machine's package manager: the cross-built program judges the terminal by TERM's name.
set(TARVELO_TERMINFO OFF CACHE BOOL "Read the terminal's capabilities with the terminfo library")
