# Turns the character sets and the default palette into C++ arrays.
function(bytes_of file out)
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  set(${out} "${bytes}" PARENT_SCOPE)
endfunction()
bytes_of(${DATA_DIR}/cp437-8x8.bin font8)
bytes_of(${DATA_DIR}/cp437-8x16.bin font16)
file(STRINGS ${DATA_DIR}/vga-default-palette.txt lines REGEX "^[0-9]")
set(palette "")
foreach(line IN LISTS lines)
  string(REGEX MATCHALL "[0-9]+" parts "${line}")
  list(GET parts 1 r)
  list(GET parts 2 g)
  list(GET parts 3 b)
  string(APPEND palette "{${r},${g},${b}},")
endforeach()
file(WRITE ${OUTPUT} "// Generated from console/data; do not edit.\n"
  "static const std::uint8_t kFont8x8Data[] = {${font8}};\n"
  "static const std::uint8_t kFont8x16Data[] = {${font16}};\n"
  "static const std::uint8_t kDefaultPaletteData[][3] = {${palette}};\n")
