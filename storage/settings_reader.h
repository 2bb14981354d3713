// Turns the bytes of a settings file into table entries. Lines end at carriage returns; the bytes
// before the first ':' are the key, the rest is the value. Nothing here touches files, so any
// bytes can be fed (the fuzz target does).
#pragma once

#include <cstdint>

#include "core/text/str.h"
#include "storage/settings_table.h"

namespace quillo {

class SettingsReader {
  public:
    static constexpr int32_t kMaxLine = 200;     // a longer line is cut to this length
    static constexpr int32_t kMaxText = 100;     // then key and value are each cut to this length
    static constexpr int32_t kBlockSize = 1024;  // the size of one read from the file
    // The program's own file stays far below this; a larger one is not read at all.
    static constexpr int32_t kMaxFileBytes = 64 * 1024;

    explicit SettingsReader(SettingsTable& table) : table_(table) {}

    // Any piece of the file; a line may span pieces.
    void Feed(StrView8 bytes);

    // The file has ended: a last line without a carriage return counts too.
    void Finish();

  private:
    void EndLine();

    SettingsTable& table_;
    StrBuf8<kMaxLine> line_;
};

// Reads a whole file's content into table, in blocks as the file reader does.
void ParseSettings(StrView8 bytes, SettingsTable& table);

}  // namespace quillo
