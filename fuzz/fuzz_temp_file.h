// A private temporary folder for fuzz targets that read files: made once per process, each input
// written to a file in it.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace quillo::fuzzing {

inline const std::string& TempFolder() {
    static const std::string folder = [] {
        std::string pattern = "/tmp/quillo-fuzz-XXXXXX";
        return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string("/tmp");
    }();
    return folder;
}

// Writes the bytes to name in the folder and returns its path.
inline std::string WriteTempFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = TempFolder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

}  // namespace quillo::fuzzing
