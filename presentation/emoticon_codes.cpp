/*
 * Holds the text codes that stand for pictures, by service and in common, and writes the image tag
 * that replaces a code. An entry's position matters: it becomes the code's priority when
 * EmoticonCodeSetFor puts the common table behind the service's. Codes are spelled as in HTML
 * source, with the less-than sign as character reference 60, the greater-than sign as 62 and the
 * ampersand as its named reference, so a new entry with a bare sign would not match escaped text.
 */
#include "presentation/emoticon_codes.h"

#include "core/model/protocol_id.h"

namespace quillo {
namespace {

// O:-) stands ahead of :-), which it contains, so the longer code has the higher priority. Here
// 8-) means kHelloSmile although the common table says kThoughtfulSmile; the service's entry ranks
// first.
constexpr EmoticonCode kIcqCodes[] = {
    {u"O:-)", kAngelSmile},      {u":-)", kAmusedSmile},      {u":-(", kSadSmile},
    {u";-)", kWinkSmile},        {u":-P", kTongueoutSmile},   {u":'(", kCryingSmile},
    {u":'-(", kCryingSmile},     {u":-*", kLipsSmile},        {u":-{}", kLipsSmile},
    {u":-[", kAblushSmile},      {u":-&#60;", kAblushSmile},  {u":-X", kDonotchatSmile},
    {u":-\\", kThoughtfulSmile}, {u":-/", kThoughtfulSmile},  {u"&#62;:o", kWickedSmile},
    {u":-D", kLaughingSmile},    {u"=-O", kSurprisedSmile},   {u"8-)", kHelloSmile},
    {u"*TIRED*", kYawnSmile},    {u":-!", kBadillSmile},      {u":*)", kBadillSmile},
    {u"*STOP*", kBrickSmile},    {u"@}-&#62;--", kRoseSmile}, {u"*THUMBS UP*", kFingerupSmile},
    {u"*DRINK*", kMartiniSmile}, {u"*IN LOVE*", kHeartSmile},
};

// Codes missing here, such as :) without the nose, are still found through the common table.
constexpr EmoticonCode kAolCodes[] = {
    {u"O:-)", kAngelSmile},      {u":-)", kAmusedSmile},    {u":-(", kSadSmile},
    {u";-)", kWinkSmile},        {u"=-O", kSurprisedSmile}, {u":-*", kLipsSmile},
    {u"&#62;:o", kWickedSmile},  {u"8-)", kHelloSmile},     {u":-[", kAblushSmile},
    {u":-\\", kThoughtfulSmile}, {u":'(", kCryingSmile},    {u":-X", kDonotchatSmile},
    {u":-D", kLaughingSmile},    {u":-P", kTongueoutSmile},
};

// Some letter codes are listed in one case only; the common table adds the other with the same
// picture, as (H) for (h) and (a) for (A).
constexpr EmoticonCode kMsnCodes[] = {
    {u":)", kAmusedSmile},      {u":(", kSadSmile},       {u":P", kTongueoutSmile},
    {u"8-)", kThoughtfulSmile}, {u"|-)", kYawnSmile},     {u":@", kWickedSmile},
    {u":-#", kDonotchatSmile},  {u":'(", kCryingSmile},   {u"(h)", kHelloSmile},
    {u";)", kWinkSmile},        {u":D", kLaughingSmile},  {u"+o(", kBadillSmile},
    {u"^o)", kDoubtingSmile},   {u"8-|", kCleverSmile},   {u":o", kSurprisedSmile},
    {u":$", kAblushSmile},      {u"(A)", kAngelSmile},    {u"(k)", kLipsSmile},
    {u"(f)", kRoseSmile},       {u"(l)", kHeartSmile},    {u"(C)", kCoffeeSmile},
    {u"(d)", kMartiniSmile},    {u"(y)", kFingerupSmile}, {u"(n)", kFingerdownSmile},
};

// Order matters for codes that begin alike: :(( must rank above :( and :)) above :), or the
// shorter code would take precedence and leave a stray bracket behind.
constexpr EmoticonCode kYahooCodes[] = {
    {u":-P", kTongueoutSmile},
    {u":((", kCryingSmile},
    {u":-*", kLipsSmile},
    {u";;)", kLipsSmile},
    {u";)", kWinkSmile},
    {u":\"&#62;", kAblushSmile},
    {u"O:-)", kAngelSmile},
    {u":-$", kDonotchatSmile},
    {u"[-(", kDonotchatSmile},
    {u":-/", kThoughtfulSmile},
    {u":-?", kThoughtfulSmile},
    {u":D", kLaughingSmile},
    {u":))", kLaughingSmile},
    {u"=))", kLaughingSmile},
    {u":-O", kSurprisedSmile},
    {u"B-)", kHelloSmile},
    {u":-B", kCleverSmile},
    {u"(:|", kYawnSmile},
    {u"I-)", kYawnSmile},
    {u":-&amp;", kBadillSmile},
    {u":-t", kBrickSmile},
    {u"=D&#62;", kFingerupSmile},
    {u"&#62;:P", kFingerdownSmile},
    {u":x", kHeartSmile},
    {u"X-(", kWickedSmile},
    {u":(", kSadSmile},
    {u":)", kAmusedSmile},
};

// The removal has to stay the first entry. BuildSet sets aside only removals that precede the
// ordinary pairs; further down it would no longer run before the other codes, and a smiley split
// by the mark could be missed.
constexpr EmoticonCode kJabberCodes[] = {
    // Some clients wrap text in left-to-right embedding marks; they are dropped.
    {u"\u202A", kRemovedCode},    {u":)", kAmusedSmile},     {u":-)", kAmusedSmile},
    {u":(", kSadSmile},           {u":-(", kSadSmile},       {u";)", kWinkSmile},
    {u";-)", kWinkSmile},         {u":-P", kTongueoutSmile}, {u":P", kTongueoutSmile},
    {u":-x", kDonotchatSmile},    {u":@", kCryingSmile},     {u":-@", kCryingSmile},
    {u":halo", kAngelSmile},      {u":saint", kAngelSmile},  {u":coffee", kCoffeeSmile},
    {u":conf", kThoughtfulSmile}, {u":lol", kLaughingSmile}, {u":LOL", kLaughingSmile},
    {u":D", kLaughingSmile},      {u":-D", kLaughingSmile},  {u":cool", kHelloSmile},
    {u"B)", kCleverSmile},        {u"B-)", kCleverSmile},    {u":-O", kSurprisedSmile},
    {u":O", kSurprisedSmile},     {u":sleep", kYawnSmile},   {u":blah", kYawnSmile},
    {u":ill", kBadillSmile},      {u":stop", kBrickSmile},   {u":heart", kHeartSmile},
};

// Ranks behind the service's table, so a code repeated here with another picture, such as :-@ for
// Jabber, does not override the service's meaning. It also fills gaps: :-) is in neither the MSN
// nor the Yahoo table and comes from here.
constexpr EmoticonCode kCommonCodes[] = {
    {u":-)", kAmusedSmile},      {u":)", kAmusedSmile},    {u":-(", kSadSmile},
    {u":(", kSadSmile},          {u":P", kTongueoutSmile}, {u"*-)", kThoughtfulSmile},
    {u"8-)", kThoughtfulSmile},  {u"|-)", kYawnSmile},     {u":-@", kWickedSmile},
    {u":@", kWickedSmile},       {u"8o|", kWickedSmile},   {u":-#", kDonotchatSmile},
    {u":'(", kCryingSmile},      {u"(H)", kHelloSmile},    {u"(h)", kHelloSmile},
    {u";-)", kWinkSmile},        {u";)", kWinkSmile},      {u":D", kLaughingSmile},
    {u":d", kLaughingSmile},     {u"+o(", kBadillSmile},   {u"^o)", kDoubtingSmile},
    {u":^)", kDoubtingSmile},    {u"8-|", kCleverSmile},   {u":-O", kSurprisedSmile},
    {u":$", kAblushSmile},       {u"(A)", kAngelSmile},    {u"(a)", kAngelSmile},
    {u"(K)", kLipsSmile},        {u"(k)", kLipsSmile},     {u"(F)", kRoseSmile},
    {u"@}-&#62;--", kRoseSmile}, {u"(f)", kRoseSmile},     {u"(L)", kHeartSmile},
    {u"(l)", kHeartSmile},       {u"(C)", kCoffeeSmile},   {u"(c)", kCoffeeSmile},
    {u"(D)", kMartiniSmile},     {u"(d)", kMartiniSmile},  {u"(STOP)", kBrickSmile},
    {u"(Y)", kFingerupSmile},    {u"(y)", kFingerupSmile}, {u"(N)", kFingerdownSmile},
    {u"(n)", kFingerdownSmile},
};

}  // namespace

// The spans view constant arrays that live as long as the program, so callers may keep them.
std::span<const EmoticonCode> ServiceEmoticonCodes(int32_t protocol) {
    switch (protocol) {
        case kIcq:
            return kIcqCodes;
        case kAol:
            return kAolCodes;
        case kMsn:
        case kGoogleTalk:
            return kMsnCodes;
        case kYahoo:
            return kYahooCodes;
        case kJabber:
            return kJabberCodes;
        default:
            // An unlisted number is no error: the empty span leaves BuildSet with the common table
            // alone.
            return {};
    }
}

std::span<const EmoticonCode> CommonEmoticonCodes() { return kCommonCodes; }

// Appends the whole tag or nothing. A removed code succeeds without output, which makes its text
// disappear.
bool AppendEmoticonImageTag(int32_t picture, GrowingText16& out) {
    if (picture == kRemovedCode) return true;
    const int32_t start = out.Length();
    if (out.Append(u"<img src = ") && out.Append(EmoticonName(picture)) && out.AppendChar(u'>'))
        return true;
    // One of the appends failed, perhaps after others had succeeded, so the partial tag is cut
    // off: an out that was 20 units long is 20 long again.
    out.Truncate(start);
    return false;
}

}  // namespace quillo
