# Writes a C++ source that holds every PNG file of IMAGE_DIR as a byte array, with a table
# {file name, bytes, size} that embedded_images.h declares. Run with cmake -P at build time.
file(GLOB images RELATIVE ${IMAGE_DIR} ${IMAGE_DIR}/*.png)
list(SORT images)
set(arrays "")
set(table "")
set(index 0)
foreach(image ${images})
  file(READ ${IMAGE_DIR}/${image} hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
  string(APPEND arrays "const uint8_t kImage${index}[${size}] = {\n    ${bytes}\n};\n")
  string(APPEND table "    {\"${image}\", kImage${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}
"// Generated from the files in presentation/images by embed_images.cmake; do not edit.
#include \"presentation/embedded_images.h\"

namespace quillo {
namespace {

${arrays}
const EmbeddedImage kImages[] = {
${table}};

}  // namespace

std::span<const EmbeddedImage> EmbeddedImages() { return kImages; }

}  // namespace quillo
")
