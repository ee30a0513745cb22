# Same sources, same bytes: the Windows programs carry no link time and no path of the machine that built
# them, so a release can be rebuilt from its commit anywhere and compared byte for byte.
# The PE header's time stamp; ld writes the link time there by default.
add_link_options(-Wl,--no-insert-timestamp)
# __FILE__ (assertions, the standard library's headers) and any debug information name the source and
# build folders as they are on this machine; map both to fixed names. C and C++ only: windres refuses these.
add_compile_options(
  "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=tarnwick>"
  "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}=tarnwick-build>")
