// Building history entries for the history tests.
#pragma once

#include <string>

#include "storage/history/history_entry.h"

namespace quillo::testing {

// Builds an entry the way the database should return it, so tests can compare whole entries. Only
// incoming ones get a time of receipt, 250 ms after sending; only outgoing ones get kSent, the
// others kNone. The id is not set here, since Append assigns it.
inline history::HistoryEntry Entry(int32_t service, const std::string& contact,
                                   const std::string& text,
                                   history::Direction direction = history::Direction::kIn,
                                   int64_t sent_ms = 1'700'000'000'000) {
    history::HistoryEntry entry;
    entry.service = service;
    entry.account = "me";
    entry.contact = contact;
    entry.direction = direction;
    entry.sent_ms = sent_ms;
    entry.received_ms = direction == history::Direction::kIn ? sent_ms + 250 : 0;
    entry.text = text;
    entry.state = direction == history::Direction::kOut ? history::DeliveryState::kSent
                                                        : history::DeliveryState::kNone;
    return entry;
}

}  // namespace quillo::testing
