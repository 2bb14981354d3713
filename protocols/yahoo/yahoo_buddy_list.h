// The buddy-list text of the server's list packets: for each group its name, ':', the contact
// names separated by ',', and '\n' after the last name. The server may cut the text at any byte
// between two packets, so the parser keeps its state (the group in force and a partly received
// name) from one packet to the next.
#pragma once

#include <cstdint>

#include "core/text/str.h"

namespace quillo {

class YahooBuddyListSink {
  public:
    virtual ~YahooBuddyListSink() = default;
    // A group line has begun; the name is as received (the code page of the "Codepage" setting).
    virtual void OnListGroup(StrView8 group) = 0;
    // A contact of the group in force; the id is lower-cased, never empty.
    virtual void OnListContact(StrView8 id, StrView8 group) = 0;
    // A group name or contact id longer than its field was left out (what: which of them),
    // rather than kept cut; the contacts of a refused group come without a group.
    virtual void OnListRefused(StrView8 what, int32_t length) = 0;
};

class YahooBuddyListParser {
  public:
    // Longer names are refused (never cut: the session sends them back and looks them up).
    static constexpr int32_t kMaxGroupLength = 50;
    static constexpr int32_t kMaxNameLength = 80;

    // One packet's piece of the list text.
    void Feed(StrView8 text, YahooBuddyListSink& sink);

    bool ReadingGroupName() const { return reading_group_; }

  private:
    bool reading_group_ = true;
    StrBuf8<kMaxGroupLength> group_;
    StrBuf8<kMaxNameLength> carry_;
    // The full length of a name that outgrew its field (0 while it fits).
    int32_t group_overflow_ = 0;
    int32_t carry_overflow_ = 0;
};

}  // namespace quillo
