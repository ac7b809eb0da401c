# The font engine's own face, for systems without fontconfig or without fonts: DejaVu Sans of
# Debian's fonts-dejavu-core, compressed into the program (about 380 kB). Its licence (Bitstream
# Vera's, DejaVu's changes in the public domain) allows it to be bundled with software, and the
# face carries the licence's text in its own name table (README, "Fonts").
find_file(SAVER_BUILT_IN_FONT DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(_font_source ${CMAKE_BINARY_DIR}/generated/built_in_font_data.cpp)
add_custom_command(OUTPUT ${_font_source}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${SAVER_BUILT_IN_FONT} -DOUTPUT=${_font_source} -DSYMBOL=kBuiltInFontGz
          -DNAMESPACE=saver -P ${CMAKE_SOURCE_DIR}/cmake/embed_file.cmake
  DEPENDS ${SAVER_BUILT_IN_FONT} ${CMAKE_SOURCE_DIR}/cmake/embed_file.cmake
  COMMENT "Compressing the built-in font")
target_sources(saver_freetype PRIVATE ${_font_source})
