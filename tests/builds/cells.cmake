# The builds a profiling user makes, as cells on top of the build under test,
# read by tests/builds/CMakeLists.txt:
#   build_cell(<name> [LINKS] [NEEDS <what>] [OPTIONS <cmake option>...] [FLAGS <compiler flag>...]
#              [LDFLAGS <linker flag>...] [PARENT <compile option>...] [KEPT <flag>...]
#              [UNIT <flag>...] [REFUSED <where> <regex>...])
# OPTIONS are added to the configure line, last; FLAGS to the build's own C,
# C++ and linker flags, LDFLAGS to its linker flags; PARENT builds the library
# embedded in the tests' parent project, which applies these
# add_compile_options; KEPT flags must stay on the compile line of the
# parent's own program (its PARENT_PROGRAM), and UNIT flags on the unit's
# own. In every cell the archive must pass symbols.cmake, except where
# REFUSED names the build under test (its compiler, Clang or GNU, or compiler
# and pointer size, GNU-4): there configure or the build must stop with a
# message that matches the regex.
# LINKS also builds programs that include the header, built the same way,
# which must fail to link without the archive and import nothing with it,
# and a user's shared object that links it, which must call its own copy
# however it is loaded.
# NEEDS names what the cell needs beyond the build's compiler.
# PROF_FREQ_DEFAULT_CELLS lists the cells that run on every preset, one for each
# way the build has broken; the rest carry the label extended-cells.
set(PROF_FREQ_DEFAULT_CELLS
    O0
    ipo
    flto-flags
    gc-sections
    flto-gc-sections
    omit-frame-pointer
    hidden
    no-pie
    parent-no-pie
    own-flags
    shared-libs
    fentry
    fentry-between
    parent-fentry
    record-mcount
    x32
    stack-protector)

build_cell(O0 LINKS OPTIONS -DCMAKE_BUILD_TYPE= FLAGS -O0)
build_cell(O1 LINKS OPTIONS -DCMAKE_BUILD_TYPE= FLAGS -O1)
build_cell(O2 LINKS OPTIONS -DCMAKE_BUILD_TYPE= FLAGS -O2)
build_cell(O3 LINKS OPTIONS -DCMAKE_BUILD_TYPE= FLAGS -O3)
build_cell(Os LINKS OPTIONS -DCMAKE_BUILD_TYPE= FLAGS -Os)
build_cell(Debug OPTIONS -DCMAKE_BUILD_TYPE=Debug)
build_cell(Release OPTIONS -DCMAKE_BUILD_TYPE=Release)
build_cell(RelWithDebInfo OPTIONS -DCMAKE_BUILD_TYPE=RelWithDebInfo)
build_cell(MinSizeRel OPTIONS -DCMAKE_BUILD_TYPE=MinSizeRel)
build_cell(no-build-type OPTIONS -DCMAKE_BUILD_TYPE=)
build_cell(ipo LINKS OPTIONS -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON)
build_cell(ipo-Release OPTIONS -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON -DCMAKE_BUILD_TYPE=Release)
build_cell(flto-flags LINKS FLAGS -flto)
# Unreferenced sections dropped at the link, which must keep the header's
# reference to the archive.
build_cell(gc-sections LINKS FLAGS -ffunction-sections -fdata-sections LDFLAGS -Wl,--gc-sections)
build_cell(flto-gc-sections LINKS FLAGS -flto -ffunction-sections -fdata-sections LDFLAGS -Wl,--gc-sections)
build_cell(omit-frame-pointer FLAGS -fomit-frame-pointer)
build_cell(hidden FLAGS -fvisibility=hidden)
build_cell(no-pie FLAGS -fno-pie)
build_cell(parent-no-pie PARENT -fno-pie)
# A builder's own flags in place of the build's (with the i386 toolchain file,
# -m32 must survive them), and BUILD_SHARED_LIBS, which leaves one archive.
build_cell(own-flags OPTIONS -DCMAKE_C_FLAGS=-O1 -DCMAKE_CXX_FLAGS=-O1)
build_cell(shared-libs OPTIONS -DBUILD_SHARED_LIBS=ON)
# Flags that would change the archive: undone by the unit's own options,
# taken off its compile line, or refused where neither can be done.
# -mfentry comes from each place a builder or a parent puts it. gcc -m32
# refuses it with PIC in any compile that lacks the unit's -mno-fentry:
# CMake's check of the compiler, which takes CMAKE_CXX_FLAGS, and the
# parent's own program, which keeps the option. Clang, which cannot undo it,
# stops only where the option cannot be taken apart.
set(gcc32_fentry GNU-4 "supported for 32-bit in combination with")
build_cell(fentry FLAGS -mfentry REFUSED ${gcc32_fentry})
# Taken off from between two flags, it leaves both, apart.
build_cell(
  fentry-between
  OPTIONS -DCMAKE_BUILD_TYPE= "-DCMAKE_CXX_FLAGS=-O1 -mfentry -g"
  UNIT -O1 -g
  REFUSED ${gcc32_fentry})
build_cell(fentry-config OPTIONS -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG -mfentry")
build_cell(
  parent-fentry
  PARENT -mfentry
  KEPT -mfentry
  OPTIONS -DPARENT_PROGRAM=${PROJECT_SOURCE_DIR}/tests/harness/consumer/consumer.c
  REFUSED ${gcc32_fentry})
build_cell(parent-fentry-genex PARENT "$<$<COMPILE_LANGUAGE:CXX>:-mfentry>" REFUSED Clang
           "prof-freq: -mfentry, in the compile option")
build_cell(record-mcount FLAGS -mrecord-mcount REFUSED Clang "unsupported option '-mrecord-mcount'")
build_cell(
  x32
  NEEDS "the x32 C library (Debian: libc6-dev-x32)"
  FLAGS -mx32
  REFUSED GNU "not for x32 .-mx32." Clang "not for x32 .-mx32.")
build_cell(stack-protector FLAGS -fstack-protector-strong)
