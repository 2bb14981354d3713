/*
 * Collects bytes in line_ until a carriage return, then splits the line into a table entry. Finish
 * must follow the last Feed, or an unterminated last line is lost.
 */
#include "storage/settings_reader.h"

#include <algorithm>
#include <cstring>

namespace quillo {

void SettingsReader::Feed(StrView8 bytes) {
    const char* p = bytes.Data();
    int32_t left = bytes.Length();
    while (left > 0) {
        const void* cr = std::memchr(p, '\r', static_cast<size_t>(left));
        const int32_t run = cr ? static_cast<int32_t>(static_cast<const char*>(cr) - p) : left;
        // Bytes past the line limit are dropped until the line ends.
        line_.Append(p, std::min(run, line_.Free()));
        // The unfinished line stays in line_ and the next Feed continues it.
        if (!cr) return;
        EndLine();
        p += run + 1;
        left -= run + 1;
    }
}

void SettingsReader::Finish() {
    if (!line_.IsEmpty()) EndLine();
}

void SettingsReader::EndLine() {
    // A later colon belongs to the value: "a:b:c" sets "a" to "b:c". A line without a colon is
    // dropped.
    const int32_t colon = line_.FindChar(':');
    if (colon >= 0)
        table_.Set(line_.Left(std::min(colon, kMaxText)), line_.From(colon + 1).Left(kMaxText));
    line_.Zero();
}

void ParseSettings(StrView8 bytes, SettingsTable& table) {
    SettingsReader reader(table);
    for (int32_t at = 0; at < bytes.Length(); at += SettingsReader::kBlockSize)
        reader.Feed(bytes.Mid(at, SettingsReader::kBlockSize));
    reader.Finish();
}

}  // namespace quillo
