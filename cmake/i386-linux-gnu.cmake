# 32-bit x86 on an x86_64 Debian host, through the compiler's -m32 multilib.
# time_t keeps the C library's 32-bit default (no _TIME_BITS=64), so every
# field of struct itimerval is a 32-bit signed integer and setitimer is the
# plain symbol.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_FLAGS_INIT "-m32")
set(CMAKE_CXX_FLAGS_INIT "-m32")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
# Multiarch: find i386 packages (Google Benchmark) and install beside them.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
