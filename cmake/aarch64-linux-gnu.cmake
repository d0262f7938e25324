# Cross build for 64-bit ARM (Raspberry Pi 3/4/5 and similar boards) with
# Debian's aarch64-linux-gnu compiler and the arm64 multiarch libraries
# (dpkg --add-architecture arm64), tested under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Multiarch libraries live beside the host's under /usr: look there for
# arm64 libraries and headers, but run the host's own tools (moc, pkg-config).
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /usr)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
# Qt's code generators are the host's.
set(QT_HOST_PATH /usr CACHE PATH "")

# Programs run through the arm64 C library's own loader under qemu-user, so
# that they load only arm64 libraries from the multiarch folders. qemu's -L
# with a separate cross C library mixes two C libraries and hangs thread
# creation.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static /usr/lib/aarch64-linux-gnu/ld-linux-aarch64.so.1)
