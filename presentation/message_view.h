// The conversation display a chat window writes its lines into.
#pragma once

#include <cstdint>

#include "core/text/str.h"
#include "presentation/color_ref.h"

namespace quillo {

class MessageView {
  public:
    virtual ~MessageView() = default;

    // Formats text (escaping, emoticons of the service, the current bold and italic flags,
    // colour) and adds it to the conversation; refresh_now also shows it at once. False when
    // memory ran out and nothing was added.
    virtual bool append(StrView16 text, ColorRef colour, int32_t protocol, bool refresh_now) = 0;
    // Empties the conversation; also_control empties the display too.
    virtual void clear(bool also_control) = 0;
    // Shows the whole conversation and scrolls to its end.
    virtual void refresh() = 0;
    // The flags stay as set and apply to every later append.
    virtual void setBold(bool on) = 0;
    virtual void setItalic(bool on) = 0;
};

}  // namespace quillo
