/*
 * Builds JSON text by appending to one string. JsonLine starts its body with the opening brace;
 * each field method writes its key through Key, then its value, and Finish supplies the closing
 * brace. Both AppendJsonString overloads copy runs of plain ASCII whole and pass the other
 * characters one at a time as code points to AppendJsonChar, which escapes them or hands them to
 * AppendUtf8. The 8-bit overload and IsValidUtf8 share DecodeUtf8, so they agree on what counts as
 * a bad byte.
 */
#include "apps/cli/json_line.h"

#include <algorithm>
#include <charconv>

namespace quillo::cli {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Does not check c: callers pass code points up to U+10FFFF with surrogates already replaced.
// U+20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// One character of a JSON string: the two that must be escaped, control characters as escapes,
// everything else as UTF-8.
void AppendJsonChar(std::string& out, char32_t c) {
    static constexpr char kHex[] = "0123456789abcdef";
    switch (c) {
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\b':
            out += "\\b";
            return;
        case '\f':
            out += "\\f";
            return;
        default:
            break;
    }
    if (c < 0x20) {
        out += "\\u00";
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xF]);
        return;
    }
    AppendUtf8(out, c);
}

// The code point of the UTF-8 sequence at s[i], advancing i; kReplacement (one byte consumed)
// for a byte that does not start a valid, shortest-form sequence.
char32_t DecodeUtf8(const unsigned char* s, int32_t n, int32_t& i) {
    const unsigned char lead = s[i];
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int32_t extra = 0;
    char32_t c = 0;
    // The smallest code point that needs this sequence length; a smaller result is an overlong
    // form. C0 AF decodes to 0x2F, which is below 0x80, and is refused.
    char32_t min = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        c = lead & 0x1F;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        c = lead & 0x0F;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        c = lead & 0x07;
        min = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    // i + extra is the index of the last byte needed, so this check keeps the loop below inside
    // the text.
    if (i + extra >= n) {  // the sequence is cut off by the end of the text
        ++i;
        return kReplacement;
    }
    for (int32_t k = 1; k <= extra; ++k) {
        const unsigned char next = s[i + k];
        if ((next & 0xC0) != 0x80) {
            // Consumes the lead byte alone, so the byte that broke the sequence is read again on
            // its own. In E2 22 61 the quote after the replacement still gets its escape.
            ++i;
            return kReplacement;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += extra + 1;
    return c;
}

// Printable ASCII other than the quote and the backslash goes out as it is.
bool IsPlain(char32_t c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

}  // namespace

void AppendJsonString(std::string& out, StrView8 utf8) {
    out.push_back('"');
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.Data());
    const int32_t n = utf8.Length();
    for (int32_t i = 0; i < n;) {
        // Finds the end of the plain run from i; the run may be empty. What stopped it is decoded
        // below, which moves i on by at least one byte, so the loop ends.
        int32_t run = i;
        while (run < n && IsPlain(s[run])) ++run;
        out.append(utf8.Data() + i, static_cast<size_t>(run - i));
        i = run;
        if (i < n) AppendJsonChar(out, DecodeUtf8(s, n, i));
    }
    out.push_back('"');
}

bool IsValidUtf8(StrView8 text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.Data());
    const int32_t n = text.Length();
    for (int32_t i = 0; i < n;) {
        const int32_t at = i;
        // A replacement for a bad byte takes one byte; an encoded U+FFFD takes three.
        if (DecodeUtf8(s, n, i) == kReplacement && i - at == 1) return false;
    }
    return true;
}

void AppendJsonString(std::string& out, StrView16 utf16) {
    out.push_back('"');
    const char16_t* s = utf16.Data();
    const int32_t n = utf16.Length();
    for (int32_t i = 0; i < n; ++i) {
        const char32_t unit = s[i];
        if (IsPlain(unit)) {
            int32_t run = i + 1;
            while (run < n && IsPlain(s[run])) ++run;
            // Each plain unit is below 0x80 and becomes one byte, so the string grows once by the
            // run's length and is filled in place.
            const size_t at = out.size();
            out.resize(at + static_cast<size_t>(run - i));
            for (int32_t k = i; k < run; ++k)
                out[at + static_cast<size_t>(k - i)] = static_cast<char>(s[k]);
            // Stops on the last unit of the run because the loop's own ++i steps past it.
            i = run - 1;
        } else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 &&
                   s[i + 1] <= 0xDFFF) {
            // Joins a high and a low surrogate: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. The extra ++i skips the low half, which would otherwise come out as a lone
            // surrogate.
            AppendJsonChar(out, 0x10000 + ((unit - 0xD800) << 10) + (s[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // A half without its partner. One unit is consumed, so whatever follows is read
            // normally.
            AppendJsonChar(out, kReplacement);
        } else {
            AppendJsonChar(out, unit);
        }
    }
    out.push_back('"');
}

JsonLine::JsonLine() {
    body_.reserve(kTypicalLine);
    body_.push_back('{');
}

void JsonLine::Key(std::string_view key) {
    // A size of 1 means that the body holds just the opening brace, so the first field gets no
    // separator.
    if (body_.size() > 1) body_ += ", ";
    // Keys are the program's own constants, plain ASCII that goes out as it is.
    if (std::all_of(key.begin(), key.end(),
                    [](char c) { return IsPlain(static_cast<unsigned char>(c)); })) {
        body_.push_back('"');
        body_ += key;
        body_ += "\": ";
        return;
    }
    AppendJsonString(body_, StrView8(key));
    body_ += ": ";
}

JsonLine& JsonLine::Text(std::string_view key, StrView8 utf8) {
    Key(key);
    AppendJsonString(body_, utf8);
    return *this;
}

JsonLine& JsonLine::Text(std::string_view key, StrView16 utf16) {
    Key(key);
    AppendJsonString(body_, utf16);
    return *this;
}

JsonLine& JsonLine::Number(std::string_view key, int64_t value) {
    Key(key);
    // The longest int64_t, -9223372036854775808, has 20 characters, so to_chars has room for every
    // value.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    body_.append(digits, static_cast<size_t>(end - digits));
    return *this;
}

JsonLine& JsonLine::Json(std::string_view key, std::string_view value) {
    Key(key);
    body_ += value;
    return *this;
}

}  // namespace quillo::cli
