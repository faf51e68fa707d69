# Warnings every target of the project compiles with.
add_library(zelbo_warnings INTERFACE)
target_compile_options(zelbo_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
  -Wcast-align -Wnull-dereference -Wimplicit-fallthrough
  # Designated initialisers that leave defaulted members out are the point of them.
  -Wno-missing-field-initializers
  $<$<BOOL:${ZELBO_WARNINGS_AS_ERRORS}>:-Werror>)
# GCC looks for null dereferences only after its optimiser has inlined (at -O0 it finds
# none), and then reports paths inside the standard library and Qt that cannot happen,
# such as a lookup the caller knows succeeds: in every optimised build, the program's
# and the Windows cross build alike, it only cries wolf. Clang's check stays.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(zelbo_warnings INTERFACE -Wno-null-dereference)
endif()
