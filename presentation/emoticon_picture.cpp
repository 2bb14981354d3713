/*
 * Joins a fixed table of picture names and numbers with the PNG bytes built into the library. The
 * joined array is built on the first call of EmoticonPictures and then shared, so spans and
 * pointers into it stay valid while the program runs. EmoticonName reads the fixed table directly
 * and never triggers that build. EmoticonPng looks up larger drawings by a derived file name on
 * each call and falls back to the picture's own bytes.
 */
#include "presentation/emoticon_picture.h"

#include <array>

#include "presentation/embedded_images.h"

namespace quillo {
namespace {

struct PictureEntry {
    StrView16 name;
    int32_t resource_id;
    StrView8 file_name;
};

// The rows must stand in EmoticonId order, because the row index is the id; the resource numbers
// follow no such order. A row too many does not compile, but a missing one leaves an empty entry
// at the end.
constexpr PictureEntry kEntries[kEmoticonPictureCount] = {
    {u"AmusedSmile", 13108, "AmusedSmile.png"},
    {u"AblushSmile", 13129, "AblushSmile.png"},
    {u"AngelSmile", 13119, "AngelSmile.png"},
    {u"BadillSmile", 13120, "BadillSmile.png"},
    {u"BrickSmile", 13121, "BrickSmile.png"},
    {u"CleverSmile", 13122, "CleverSmile.png"},
    {u"CoffeeSmile", 13123, "CoffeeSmile.png"},
    {u"CryingSmile", 13116, "CryingSmile.png"},
    {u"DonotchatSmile", 13115, "DonotchatSmile.png"},
    {u"DoubtingSmile", 13124, "DoubtingSmile.png"},
    {u"FingerdownSmile", 13125, "FingerdownSmile.png"},
    {u"FingerupSmile", 13126, "FingerupSmile.png"},
    {u"HeartSmile", 13127, "HeartSmile.png"},
    {u"HelloSmile", 13117, "HelloSmile.png"},
    {u"LaughingSmile", 13128, "LaughingSmile.png"},
    {u"LipsSmile", 13118, "LipsSmile.png"},
    {u"MartiniSmile", 13133, "MartiniSmile.png"},
    {u"RoseSmile", 13131, "RoseSmile.png"},
    {u"SadSmile", 13110, "SadSmile.png"},
    {u"SurprisedSmile", 13132, "SurprisedSmile.png"},
    {u"ThoughtfulSmile", 13112, "ThoughtfulSmile.png"},
    {u"TongueoutSmile", 13111, "TongueoutSmile.png"},
    {u"WickedSmile", 13114, "WickedSmile.png"},
    {u"WinkSmile", 13130, "WinkSmile.png"},
    {u"YawnSmile", 13113, "YawnSmile.png"},
    {u"EmptyBitmap", 13136, "EmptyBitmap.png"},
};

constexpr int32_t kFaceSide = 16;
constexpr int32_t kEmptySide = 1;

// Compares whole file names one after another; a name that is not built in gives an empty span,
// which EmoticonPng takes as its sign to fall back.
std::span<const uint8_t> EmbeddedBytes(StrView8 file_name) {
    for (const EmbeddedImage& image : EmbeddedImages()) {
        if (file_name.Equals(StrView8::FromCString(image.file_name)))
            return std::span<const uint8_t>(image.data, image.size);
    }
    return {};
}

std::array<EmoticonPicture, kEmoticonPictureCount> MakePictures() {
    std::array<EmoticonPicture, kEmoticonPictureCount> pictures{};
    for (int32_t i = 0; i < kEmoticonPictureCount; ++i) {
        const PictureEntry& e = kEntries[i];
        const int32_t side = i == kEmptyBitmap ? kEmptySide : kFaceSide;
        pictures[i] = {e.name, e.resource_id, e.file_name, side, side, EmbeddedBytes(e.file_name)};
    }
    return pictures;
}

}  // namespace

std::span<const EmoticonPicture> EmoticonPictures() {
    // Initialised once, even when several threads make the first call together.
    static const std::array<EmoticonPicture, kEmoticonPictureCount> pictures = MakePictures();
    return pictures;
}

std::span<const uint8_t> EmoticonPng(const EmoticonPicture& picture, int32_t scale) {
    if (scale < 2 || scale > kEmoticonScales) return picture.png;
    // "SadSmile.png" is drawn larger as "SadSmile@2x.png".
    const StrView8 file = picture.file_name;
    // Four is the length of ".png": "SadSmile.png" has 12 characters, so the stem is the first 8.
    // A name with nothing before the extension is turned away below.
    const int32_t dot = file.Length() - 4;
    if (dot <= 0 || !file.EndsWith(".png")) return picture.png;
    StrBuf8<64> scaled(file.Left(dot));
    scaled.AppendChar('@');
    // A single digit is enough only while kEmoticonScales stays below 10.
    scaled.AppendChar(static_cast<char>('0' + scale));
    scaled.Append("x.png");
    const std::span<const uint8_t> bytes = EmbeddedBytes(scaled);
    return bytes.empty() ? picture.png : bytes;
}

StrView16 EmoticonName(int32_t id) {
    if (id < 0 || id >= kEmoticonPictureCount) return {};
    return kEntries[id].name;
}

}  // namespace quillo
