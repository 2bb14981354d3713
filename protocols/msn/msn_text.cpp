/*
 * Turns MSN wire text into values and back, keeping no state between calls. Decoding and encoding
 * of names are opposite passes over the bytes, both ending once the output is full, and the two
 * status lookups read one constant table in opposite directions. ParseAddress takes its port
 * through ParseCount, so a malformed number reaches it as -1.
 */
#include "protocols/msn/msn_text.h"

namespace quillo::msn {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The parameter is unsigned because UTF-8 bytes from 128 up would be negative in a signed char,
// pass the test below 32 and be escaped.
bool NeedsEscape(unsigned char c) {
    if (c < 32 || c == 127) return true;
    switch (c) {
        case ' ':
        case '{':
        case '}':
        case '|':
        case '\\':
        case '^':
        case '~':
        case '[':
        case ']':
        case '`':
        case '#':
        case '<':
        case '>':
        case '/':
        case '?':
        case ':':
        case '@':
        case '=':
        case '&':
        case ';':
        case '"':
        case '%':
            return true;
        default:
            return false;
    }
}

struct StatusName {
    int32_t code;
    StrView8 word;
};

// The first word of each code is the one sent; the others are only received.
constexpr StatusName kStatusWords[] = {
    {0, "FLN"}, {1, "NLN"}, {2, "BSY"}, {2, "PHN"}, {4, "IDL"},
    {4, "LUN"}, {5, "AWY"}, {5, "BRB"}, {6, "HDN"},
};

}  // namespace

void DecodeName(StrView8 text, EditStr8& out) {
    out.Zero();
    const char* p = text.Data();
    const int32_t n = text.Length();
    for (int32_t i = 0; i < n && !out.IsFull(); ++i) {
        // Both digits must lie inside the text before they are read: "a%20b" gives "a b", while
        // "50%" and "%4" keep their percent sign.
        if (p[i] == '%' && i + 2 < n && HexDigit(p[i + 1]) >= 0 && HexDigit(p[i + 2]) >= 0) {
            out.AppendChar(static_cast<char>(HexDigit(p[i + 1]) * 16 + HexDigit(p[i + 2])));
            // The loop's own increment steps over the third character of the escape.
            i += 2;
        } else {
            out.AppendChar(p[i]);
        }
    }
}

void EncodeName(StrView8 text, EditStr8& out) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out.Zero();
    for (int32_t i = 0; i < text.Length(); ++i) {
        const auto c = static_cast<unsigned char>(text.Data()[i]);
        if (!NeedsEscape(c)) {
            if (!out.AppendChar(static_cast<char>(c))) return;
            continue;
        }
        // The high four bits come first: '{' is 0x7B and becomes "%7B".
        const char escaped[3] = {'%', kHex[c >> 4], kHex[c & 0xF]};
        if (!out.Append(escaped, 3)) return;
    }
}

// The first match wins, so row order matters: 2 gives "BSY" and never "PHN", though StatusFromWord
// maps both words to 2.
StrView8 StatusWord(int32_t status) {
    for (const StatusName& s : kStatusWords)
        if (s.code == status) return s.word;
    return "";
}

int32_t StatusFromWord(StrView8 word) {
    for (const StatusName& s : kStatusWords)
        if (s.word.Equals(word)) return s.code;
    return 0;
}

bool ParseAddress(StrView8 token, EditStr8& host, int32_t& port) {
    const int32_t colon = token.FindChar(':');
    const StrView8 name = colon < 0 ? token : token.Left(colon);
    int64_t number = kDefaultPort;
    if (colon >= 0) number = ParseCount(token.From(colon + 1));
    // Both results are checked before either output is written. A port that ParseCount rejects is
    // -1 and fails the lower bound, as in "host:" or "host:12x".
    if (name.IsEmpty() || name.Length() > host.Capacity() || number < 1 || number > 65535)
        return false;
    host.Assign(name);
    port = static_cast<int32_t>(number);
    return true;
}

bool FitsOnLine(StrView8 text) {
    if (text.IsEmpty()) return false;
    for (int32_t i = 0; i < text.Length(); ++i) {
        const auto c = static_cast<unsigned char>(text.Data()[i]);
        if (c <= ' ' || c == 127) return false;
    }
    return true;
}

// Nine digits is at most 999999999, which also fits an int32_t, so callers can narrow the result
// without overflow.
int64_t ParseCount(StrView8 token) {
    if (token.IsEmpty() || token.Length() > 9) return -1;
    for (int32_t i = 0; i < token.Length(); ++i)
        if (token.Data()[i] < '0' || token.Data()[i] > '9') return -1;
    return token.ParseDecimal();
}

StrBuf8<80> PayloadLengthFault(StrView8 token) {
    StrBuf8<80> text;
    text.Append("payload length out of range: ");
    // The prefix takes 29 characters and the token at most 24, so the text stays within the 80
    // available.
    text.Append(token.Left(24));
    return text;
}

bool FieldValue(StrView8 token, StrView8 key, StrView8& value) {
    // Only the first '=' separates, so "k=a=b" yields "a=b". On a mismatch value is left
    // untouched.
    const int32_t equals = token.FindChar('=');
    if (equals < 0 || !token.Left(equals).EqualsNoCase(key)) return false;
    value = token.From(equals + 1);
    return true;
}

}  // namespace quillo::msn
