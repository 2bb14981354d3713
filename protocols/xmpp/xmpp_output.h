// The text the session sends, built in one buffer. Every value put into a template is
// XML-escaped, so no text from the user or the server can change the stanza around it. The
// buffer starts at 1500 bytes and grows by 5 % steps when a piece does not fit.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/text/str.h"

namespace quillo::xmpp {

class XmppOutput {
  public:
    static constexpr int32_t kInitialCapacity = 1500;
    // Beyond this the output refuses to grow and the stanza is not sent.
    static constexpr int32_t kMaxCapacity = 4 << 20;

    XmppOutput() = default;

    // Appends format, with each "%S" replaced by the next value, escaped. Returns false, and
    // marks the output failed, when it cannot grow to hold the piece.
    bool Put(StrView8 format, std::initializer_list<StrView8> values = {});

    StrView8 Text() const { return out_; }
    int32_t Capacity() const { return out_.Capacity(); }
    // A failed output holds an incomplete stanza that must not be sent.
    bool Failed() const { return failed_; }
    // Empties the text (the buffer keeps its size) and clears the failure.
    void Clear();
    // Clear, and overwrites the whole buffer: after a text that carried a credential.
    void Wipe();

  private:
    bool AppendEscaped(StrView8 text);
    bool AppendRaw(StrView8 piece);
    bool MakeRoom(int32_t bytes);

    HeapStr8 out_ = HeapStr8::New(kInitialCapacity);
    bool failed_ = false;
};

// The longest prefix of text whose escaped form takes at most max_bytes; never cut inside a
// character or an escape sequence.
StrView8 CutForEscaping(StrView8 text, int32_t max_bytes);

}  // namespace quillo::xmpp
