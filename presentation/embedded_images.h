// The image files of presentation/images/, built into the library by embed_images.cmake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quillo {

struct EmbeddedImage {
    const char* file_name;  // without folder
    const uint8_t* data;
    size_t size;
};

std::span<const EmbeddedImage> EmbeddedImages();

}  // namespace quillo
