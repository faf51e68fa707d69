# Warnings every target of the project compiles with.
add_library(zelbo_warnings INTERFACE)
target_compile_options(zelbo_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
  -Wcast-align -Wnull-dereference -Wimplicit-fallthrough
  # Designated initialisers that leave defaulted members out are the point of them.
  -Wno-missing-field-initializers
  $<$<BOOL:${ZELBO_WARNINGS_AS_ERRORS}>:-Werror>)
# The cross compiler's optimiser reports null dereferences inside the standard library
# that cannot happen; on Linux the check stays.
if(WIN32)
  target_compile_options(zelbo_warnings INTERFACE -Wno-null-dereference)
endif()
