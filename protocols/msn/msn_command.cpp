#include "protocols/msn/msn_command.h"

namespace quillo::msn {

bool BuildCommandLine(EditStr8& out, StrView8 word, int32_t transaction_id, StrView8 parameters,
                      LineEnd end) {
    out.Zero();
    bool ok = out.Append(word);
    if (transaction_id >= 0) ok = out.AppendChar(' ') && out.AppendDecimal(transaction_id) && ok;
    if (!parameters.IsEmpty()) {
        // The separating space and the parameters go in together or not at all.
        if (out.Free() > parameters.Length()) {
            out.AppendChar(' ');
            out.Append(parameters);
        } else {
            ok = false;
        }
    }
    if (end == LineEnd::kCrLf) ok = out.Append("\r\n") && ok;
    return ok;
}

}  // namespace quillo::msn
