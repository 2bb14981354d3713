#include "storage/history/search_query.h"

#include <algorithm>

namespace quillo::history {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Only ASCII letters and digits and every non-ASCII character make up words for the index;
// a piece without any of them would be an empty phrase.
bool HasWordCharacter(std::string_view piece) {
    return std::any_of(piece.begin(), piece.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x80 || (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
               (byte >= 'A' && byte <= 'Z');
    });
}

void AppendQuoted(std::string& query, std::string_view piece, bool prefix) {
    if (!query.empty()) query += ' ';
    query += '"';
    for (char c : piece) {
        if (c == '"') query += '"';
        query += c;
    }
    query += '"';
    if (prefix) query += '*';
}

}  // namespace

std::string FullTextQueryFor(std::string_view typed) {
    std::string query;
    size_t pos = 0;
    while (pos < typed.size()) {
        if (IsBlank(typed[pos])) {
            ++pos;
            continue;
        }
        if (typed[pos] == '"') {
            // A phrase runs to the next quote, or to the end while it is still being typed.
            const size_t close = typed.find('"', pos + 1);
            const size_t end = close == std::string_view::npos ? typed.size() : close;
            const std::string_view phrase = typed.substr(pos + 1, end - pos - 1);
            if (HasWordCharacter(phrase))
                AppendQuoted(query, phrase, close == std::string_view::npos);
            pos = close == std::string_view::npos ? typed.size() : close + 1;
            continue;
        }
        size_t end = pos;
        while (end < typed.size() && !IsBlank(typed[end]) && typed[end] != '"') ++end;
        const std::string_view word = typed.substr(pos, end - pos);
        if (HasWordCharacter(word)) AppendQuoted(query, word, end == typed.size());
        pos = end;
    }
    return query;
}

}  // namespace quillo::history
