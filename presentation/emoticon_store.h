// The emoticon pictures of one message view, in table order, with the lookup that answers the
// display control's image requests and the substitution of codes in escaped message text.
#pragma once

#include <cstdint>
#include <span>

#include "core/text/str.h"
#include "presentation/emoticon_picture.h"
#include "presentation/emoticon_substituter.h"
#include "presentation/growing_text.h"

namespace quillo {

class EmoticonStore {
  public:
    EmoticonStore();
    EmoticonStore(const EmoticonStore&) = delete;
    EmoticonStore& operator=(const EmoticonStore&) = delete;

    // The picture whose name equals name exactly (case-sensitive), searched from the last
    // entry backwards; null when there is none.
    const EmoticonPicture* find(StrView16 name) const;

    // Appends text (already HTML-escaped) to out with the codes of the service's table and then
    // the common table replaced by image tags; a number that is no service uses the common
    // table alone. False (out unchanged) when memory runs out.
    bool substitute(StrView16 text, int32_t protocol, GrowingText16& out);

    std::span<const EmoticonPicture> Pictures() const { return pictures_; }

  private:
    std::span<const EmoticonPicture> pictures_;
    EmoticonSubstituter substituter_;
};

}  // namespace quillo
