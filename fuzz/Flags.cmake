# Compiler flags of the fuzz build, set before any target so that the core library is
# instrumented too. The fuzz executables add -fsanitize=fuzzer at link (fuzz/CMakeLists.txt).
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "KESTRUNEL_FUZZ needs clang (configure with CC=clang-14 CXX=clang++-14)")
endif()
# Alignment is left out for the reason given at KESTRUNEL_SANITIZE: the script engine hands
# native code references into its 4-byte-aligned stack.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=alignment
  -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g)
add_link_options(-fsanitize=address,undefined)
