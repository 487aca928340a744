# 32-bit x86 on an x86_64 Debian host, through the compiler's -m32 multilib.
# time_t keeps the C library's 32-bit default (no _TIME_BITS=64), so every
# field of struct itimerval is a 32-bit signed integer and the symbol called
# is setitimer itself, not __setitimer64.
set(CMAKE_C_FLAGS_INIT "-m32")
set(CMAKE_CXX_FLAGS_INIT "-m32")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")
# A builder's own flags (-DCMAKE_CXX_FLAGS=...) replace the values above
# instead of adding to them; put -m32 back in front of theirs, or the
# compiler would build for the host while the linker builds for i386.
foreach(prof_freq_flags C CXX EXE_LINKER SHARED_LINKER MODULE_LINKER)
  if(DEFINED CACHE{CMAKE_${prof_freq_flags}_FLAGS} AND NOT "$CACHE{CMAKE_${prof_freq_flags}_FLAGS}" MATCHES "(^| )-m32( |$)")
    set_property(CACHE CMAKE_${prof_freq_flags}_FLAGS PROPERTY VALUE "-m32 $CACHE{CMAKE_${prof_freq_flags}_FLAGS}")
  endif()
endforeach()
unset(prof_freq_flags)
# Multiarch: find i386 packages (GoogleTest, Google Benchmark), and install
# the library beside the host's, in lib/i386-linux-gnu whatever the prefix,
# and the command only when asked for, since the host's build installs its
# own (PROF_FREQ_INSTALL_COMMAND OFF, unless the builder sets it).
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
# (Guarded: a PATH entry over a -D value without a type would make it absolute.)
if(NOT DEFINED CMAKE_INSTALL_LIBDIR)
  set(CMAKE_INSTALL_LIBDIR
      lib/i386-linux-gnu
      CACHE PATH "Object code libraries (lib/i386-linux-gnu: beside the host's)")
endif()
if(NOT DEFINED PROF_FREQ_INSTALL_COMMAND)
  set(PROF_FREQ_INSTALL_COMMAND OFF)
endif()
