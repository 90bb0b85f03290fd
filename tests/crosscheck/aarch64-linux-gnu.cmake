# 64-bit ARM from an x86-64 machine: Debian's cross compiler, and its programs run under qemu-user
# with the ARM loader and libc that Debian's cross packages install.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
# GL's headers are the same on every processor: the host's, searched after the ARM sysroot's own
# so that nothing else of the host's comes in. Configure with SPINTUNNEL_COURSE_ONLY=ON: there are
# no ARM GL libraries to link.
set(CMAKE_CXX_FLAGS_INIT "-idirafter /usr/include")
