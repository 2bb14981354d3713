// The 26 emoticon pictures the program carries: their names (which the HTML names them by),
// resource numbers, image files and sizes. The PNG files live in presentation/images/ and are
// also built into this library, so that non-Qt code and tests can reach their bytes.
#pragma once

#include <cstdint>
#include <span>

#include "core/text/str.h"

namespace quillo {

// In the order in which the store is filled and the picker shows them.
enum EmoticonId : int32_t {
    kAmusedSmile,
    kAblushSmile,
    kAngelSmile,
    kBadillSmile,
    kBrickSmile,
    kCleverSmile,
    kCoffeeSmile,
    kCryingSmile,
    kDonotchatSmile,
    kDoubtingSmile,
    kFingerdownSmile,
    kFingerupSmile,
    kHeartSmile,
    kHelloSmile,
    kLaughingSmile,
    kLipsSmile,
    kMartiniSmile,
    kRoseSmile,
    kSadSmile,
    kSurprisedSmile,
    kThoughtfulSmile,
    kTongueoutSmile,
    kWickedSmile,
    kWinkSmile,
    kYawnSmile,
    kEmptyBitmap,  // loaded with the others; no code maps to it
};

constexpr int32_t kEmoticonPictureCount = 26;
// The pictures that codes and the picker use: all but the empty bitmap.
constexpr int32_t kEmoticonFaceCount = 25;

struct EmoticonPicture {
    StrView16 name;
    int32_t resource_id;
    StrView8 file_name;  // inside kEmoticonImageFolder
    int32_t width;
    int32_t height;
    std::span<const uint8_t> png;  // the file's bytes as built into the library
};

// The picture drawn at scale (2 or 3: twice or three times the size, for screens with more pixels
// per point); the 16x16 drawing for scale 1, and when there is no drawing at that scale.
std::span<const uint8_t> EmoticonPng(const EmoticonPicture& picture, int32_t scale);
inline constexpr int32_t kEmoticonScales = 3;

// The image folder, relative to the top of the source tree (Qt resource files point here).
inline constexpr StrView8 kEmoticonImageFolder = "presentation/images";

// All 26 pictures, indexed by EmoticonId.
std::span<const EmoticonPicture> EmoticonPictures();

// The picture's name; empty for a number that is no picture.
StrView16 EmoticonName(int32_t id);

}  // namespace quillo
