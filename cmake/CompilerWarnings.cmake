# Warnings every target of the project compiles with.
add_library(zelbo_warnings INTERFACE)
target_compile_options(zelbo_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
  -Wcast-align -Wnull-dereference -Wimplicit-fallthrough
  $<$<BOOL:${ZELBO_WARNINGS_AS_ERRORS}>:-Werror>)
