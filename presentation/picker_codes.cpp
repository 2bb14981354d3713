/*
 * Turns a picture chosen in the emoticon grid into the text to send, through a constant table with
 * one row per cell and one column per group of services. A protocol number is first mapped to a
 * column, so two services can share one, while the cell number is the row itself. Nothing here
 * keeps state, and arguments outside the table give an empty code or the empty bitmap.
 */
#include "presentation/picker_codes.h"

#include "core/model/protocol_id.h"

namespace quillo {
namespace {

// The order must match the order of the strings inside each kCodes row. kColumns stands last so
// that it equals the number of columns, 5.
enum PickerColumn { kIcqColumn, kAolColumn, kMsnColumn, kYahooColumn, kJabberColumn, kColumns };

// One row per cell, in picture order; columns ICQ, AOL, MSN and Google Talk, Yahoo, Jabber.
constexpr StrView16 kCodes[kPickerCells][kColumns] = {
    {u":-)", u":-)", u":)", u":)", u":)"},                 // AmusedSmile
    {u":-[", u":-[", u":$", u":\">", u":$"},               // AblushSmile
    {u"O:-)", u"O:-)", u"(A)", u"O:-)", u":halo"},         // AngelSmile
    {u":-!", u"+o(", u"+o(", u":-&", u":ill"},             // BadillSmile
    {u"*STOP*", u"(STOP)", u"(STOP)", u":-t", u":stop"},   // BrickSmile
    {u"8-|", u"8-|", u"8-|", u":-B", u"B)"},               // CleverSmile
    {u"(C)", u"(C)", u"(C)", u"(C)", u":coffee"},          // CoffeeSmile
    {u":'-(", u":'(", u":'(", u":((", u":@"},              // CryingSmile
    {u":-X", u":-X", u":-#", u":-$", u":-x"},              // DonotchatSmile
    {u"^o)", u"^o)", u"^o)", u"^o)", u"^o)"},              // DoubtingSmile
    {u"(n)", u"(n)", u"(n)", u">:P", u"(n)"},              // FingerdownSmile
    {u"*THUMBS UP*", u"(y)", u"(y)", u"=D>", u"(y)"},      // FingerupSmile
    {u"*IN LOVE*", u"(l)", u"(l)", u":x", u":heart"},      // HeartSmile
    {u"8-)", u"8-)", u"(h)", u"B-)", u":cool"},            // HelloSmile
    {u":-D", u":-D", u":D", u":D", u":D"},                 // LaughingSmile
    {u":-*", u":-*", u"(k)", u":-*", u"(k)"},              // LipsSmile
    {u"*DRINK*", u"(d)", u"(d)", u"(d)", u"(d)"},          // MartiniSmile
    {u"@}->--", u"@}->--", u"(f)", u"@}->--", u"@}->--"},  // RoseSmile
    {u":-(", u":-(", u":(", u":(", u":("},                 // SadSmile
    {u"=-O", u"=-O", u":o", u":-O", u":-O"},               // SurprisedSmile
    {u":-\\", u":-\\", u"8-)", u":-/", u":conf"},          // ThoughtfulSmile
    {u":-P", u":-P", u":P", u":-P", u":-P"},               // TongueoutSmile
    {u">:o", u">:o", u"8o|", u"X-(", u":@"},               // WickedSmile
    {u";-)", u";-)", u";)", u";)", u";)"},                 // WinkSmile
    {u"*TIRED*", u"|-)", u"|-)", u"(:|", u":blah"},        // YawnSmile
};

// The explicit mapping keeps the table independent of the numeric values of the protocol ids. -1
// means that the service has no column.
int32_t ColumnOf(int32_t protocol) {
    switch (protocol) {
        case kIcq:
            return kIcqColumn;
        case kAol:
            return kAolColumn;
        case kMsn:
        case kGoogleTalk:
            return kMsnColumn;
        case kYahoo:
            return kYahooColumn;
        case kJabber:
            return kJabberColumn;
        default:
            return -1;
    }
}

}  // namespace

StrView16 PickerCode(int32_t protocol, int32_t cell) {
    const int32_t column = ColumnOf(protocol);
    // kCodes is indexed without a check of its own, so both indices are tested first; with 25
    // cells, 24 is the last one accepted.
    if (column < 0 || cell < 0 || cell >= kPickerCells) return {};
    return kCodes[cell][column];
}

// Cell numbers and picture ids are the same numbers, which holds only while the kCodes rows stay
// in picture order.
int32_t PickerPicture(int32_t cell) {
    return cell >= 0 && cell < kPickerCells ? cell : kEmptyBitmap;
}

}  // namespace quillo
