/*
 * Walks the format once, copying literal bytes to dst and taking one argument, in order, per
 * string or number placeholder. Both header templates end here. An early return keeps what was
 * already appended, so "a%d%d" with the single argument 5 leaves "a5".
 */
#include "core/text/str_format.h"

namespace quillo {

void StrFormat(EditStr8& dst, StrView8 format, std::initializer_list<FormatArg> args,
               FormatMode mode) {
    const FormatArg* next = args.begin();
    const FormatArg* end = args.end();
    const char* f = format.Data();
    const int32_t n = format.Length();
    for (int32_t i = 0; i < n; ++i) {
        if (f[i] != '%') {
            dst.AppendChar(f[i]);
            continue;
        }
        // This check must come before ++i, which would otherwise read past the view.
        if (i + 1 >= n) return;  // a trailing '%' ends the formatting
        const char spec = f[++i];
        switch (spec) {
            case '%':
                dst.AppendChar('%');
                break;
            case 'S':
            case 's': {
                if (next == end) return;
                // Both string kinds serve both placeholders: the distinction only mattered for
                // C varargs, and accepting either keeps a caller's text from vanishing.
                const FormatArg& a = *next++;
                if (a.kind() == FormatArg::Kind::kInteger) return;
                dst.Append(a.str());
                break;
            }
            case 'd':
            case 'x': {
                if (next == end || next->kind() != FormatArg::Kind::kInteger) return;
                const int64_t v = (next++)->integer();
                // In hex, the cast makes -1 come out as sixteen f digits; in decimal it stays
                // "-1".
                if (spec == 'd')
                    dst.AppendDecimal(v);
                else
                    dst.AppendNumber(static_cast<uint64_t>(v), 16);
                break;
            }
            default:
                if (mode == FormatMode::kStopAtUnknown) return;
                // In the skipping mode "%q" yields "q" and consumes no argument.
                dst.AppendChar(spec);
                break;
        }
    }
}

}  // namespace quillo
