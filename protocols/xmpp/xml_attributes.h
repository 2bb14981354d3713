// The attributes of one start tag as the parser hands them over: name, value, name, value ...,
// ending with a null name.
#pragma once

#include <optional>

#include "core/text/str.h"

namespace quillo::xmpp {

class XmlAttributes {
  public:
    explicit XmlAttributes(const char* const* pairs) : pairs_(pairs) {}

    // The value of the first attribute whose name equals name, ignoring ASCII case; none when
    // the tag has no such attribute.
    std::optional<StrView8> Find(StrView8 name) const {
        if (pairs_ == nullptr) return std::nullopt;
        for (const char* const* p = pairs_; p[0] != nullptr && p[1] != nullptr; p += 2)
            if (StrView8::FromCString(p[0]).EqualsNoCase(name)) return StrView8::FromCString(p[1]);
        return std::nullopt;
    }

    // Calls visit(name, value) for every attribute in order.
    template <class Visit>
    void ForEach(Visit visit) const {
        if (pairs_ == nullptr) return;
        for (const char* const* p = pairs_; p[0] != nullptr && p[1] != nullptr; p += 2)
            visit(StrView8::FromCString(p[0]), StrView8::FromCString(p[1]));
    }

  private:
    const char* const* pairs_;
};

}  // namespace quillo::xmpp
