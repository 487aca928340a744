# The builds a profiling user makes, as cells on top of the build under test,
# read by builds/CMakeLists.txt, which adds a test a cell, and check-cell.cmake:
#   build_cell(<name> [LINKS] [NEEDS <what>] [OPTIONS <cmake option>...] [FLAGS <compiler flag>...]
#              [LDFLAGS <linker flag>...] [PARENT <compile option>...] [KEPT <flag>...]
#              [UNIT <flag>...] [REFUSED <where> <regex>...])
# OPTIONS go last on the configure line; FLAGS join the build's C, C++ and
# linker flags, LDFLAGS its linker flags; PARENT embeds the library in the
# tests' parent project, with these add_compile_options. KEPT flags must stay
# on the parent's own program's compile line, UNIT flags on the unit's. Where
# REFUSED names the build under test (Clang, GNU, or compiler and pointer
# size, GNU-4), configure or the build must stop with a message that matches
# the regex; elsewhere the archive must pass symbols.cmake, and with LINKS
# the programs of link/ their tests. NEEDS names what the cell needs beyond
# the build's compiler. Each cell changes the archive, or would if the unit's
# options or attributes did not undo its flags, as no other cell does. A cell
# takes several builders' choices only where each one's fault fails a check
# of its own and none hides another's; one refused somewhere takes no other,
# since the refusal would stand in for the other's checks there.

# The links: unoptimised, and with LTO, each dropping unreferenced sections,
# which must keep the header's reference to the archive. -O0's faults are in
# the archive (what it needs), --gc-sections' at the link (what it drops), so
# one cell takes both; LTO, which may drop the reference too, goes with
# --gc-sections as well, so that either shows.
build_cell(
  O0-gc-sections LINKS
  OPTIONS -DCMAKE_BUILD_TYPE=
  FLAGS -O0 -ffunction-sections -fdata-sections
  LDFLAGS -Wl,--gc-sections)
build_cell(flto-gc-sections LINKS FLAGS -flto -ffunction-sections -fdata-sections LDFLAGS -Wl,--gc-sections)
# IPO, which CMake turns on by options of its own, and which the unit's
# -fno-lto must undo as it does -flto among the flags.
build_cell(ipo OPTIONS -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON)
# The builder's choices that the unit undoes, each fault its own check's:
# -fomit-frame-pointer stops gcc's compile beside -pg, the stack protector
# adds a symbol the archive needs, hidden visibility hides the routine; and
# BUILD_SHARED_LIBS, under which the library stays an archive.
build_cell(
  undone
  OPTIONS -DBUILD_SHARED_LIBS=ON
  FLAGS -fomit-frame-pointer -fstack-protector-strong -fvisibility=hidden)
build_cell(parent-no-pie PARENT -fno-pie)
# -mfentry, from each place a builder or a parent puts it. gcc -m32 refuses
# it with PIC in any compile that lacks the unit's -mno-fentry: CMake's check
# of the compiler, which takes CMAKE_CXX_FLAGS, and the parent's own program,
# which keeps the option. Clang, which cannot undo it, takes it off the
# unit's compile line, and stops only where the option cannot be taken apart.
set(gcc32_fentry GNU-4 "supported for 32-bit in combination with")
# A builder's own flags in place of the build's, which keep -m32 through the
# i386 toolchain file, with -mfentry first, between two flags, which stay
# apart, and last.
build_cell(
  fentry
  OPTIONS -DCMAKE_BUILD_TYPE= "-DCMAKE_CXX_FLAGS=-mfentry -O1 -mfentry -g -mfentry"
  UNIT -O1 -g
  REFUSED ${gcc32_fentry})
build_cell(fentry-config OPTIONS -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG -mfentry")
build_cell(
  parent-fentry
  PARENT -mfentry
  KEPT -mfentry
  OPTIONS -DPARENT_PROGRAM=${CMAKE_CURRENT_LIST_DIR}/../harness/consumer/consumer.c
  REFUSED ${gcc32_fentry})
build_cell(parent-fentry-genex PARENT "$<$<COMPILE_LANGUAGE:CXX>:-mfentry>" REFUSED Clang
           "prof-freq: -mfentry, in the compile option")
build_cell(record-mcount FLAGS -mrecord-mcount REFUSED Clang "unsupported option '-mrecord-mcount'")
build_cell(
  x32
  NEEDS "the x32 C library (Debian: libc6-dev-x32)"
  FLAGS -mx32
  REFUSED GNU "not for x32 .-mx32." Clang "not for x32 .-mx32.")
