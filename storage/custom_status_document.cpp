/*
 * Turns the status lists of the services into one XML text and back. Building walks a fixed table
 * of transports and writes each list that has entries, escaping the texts. Parsing feeds the units
 * to Expat, whose callbacks share one ParseState: the start of a transport sets the service, the
 * start of a status sets the kind, text pieces gather in a buffer, and the end of the status
 * stores an entry. The caller's add function runs only after the whole document has parsed.
 */
#include "storage/custom_status_document.h"

#include <expat.h>

#include <memory>
#include <vector>

#include "core/model/protocol_id.h"
#include "core/text/utf8.h"

namespace quillo {
namespace {

// Pairs a service number with the value of the name attribute. Building and parsing use the same
// table, so a name that is written is also recognised.
struct Transport {
    int32_t service;
    std::u16string_view name;
};

// Order of the transports in the file.
constexpr Transport kTransports[] = {{kAol, u"AOL"},
                                     {kJabber, u"Jabber"},
                                     {kGoogleTalk, u"Google"},
                                     {kYahoo, u"Yahoo"},
                                     {kMsn, u"MSN"}};

// Works one unit at a time, so an ampersand it adds is not escaped again. Quotes stay as they are
// because the text goes between tags, not into an attribute.
void AppendEscaped(std::u16string& out, StrView16 text) {
    for (char16_t c : text.Sv()) {
        switch (c) {
            case u'&':
                out += u"&amp;";
                break;
            case u'<':
                out += u"&lt;";
                break;
            case u'>':
                out += u"&gt;";
                break;
            default:
                out += c;
                break;
        }
    }
}

struct Entry {
    int32_t service;
    int32_t kind;
    StrBuf16<CustomStatus::kMaxText> text;
};

// Collects the entries while Expat walks the document: depth 1 is the document element, depth 2
// a transport, depth 3 a status.
struct ParseState {
    int depth = 0;
    int32_t service = 0;  // of the current transport, 0 when skipped
    int32_t kind = 0;     // of the current status, 0 when skipped
    bool in_status = false;
    StrBuf16<CustomStatus::kMaxText> text;
    std::vector<Entry> entries;
};

// Expat hands names and values over in UTF-8, while the transport names and kind words are UTF-16.
StrBuf16<64> Utf16(const char* utf8) {
    StrBuf16<64> out;
    AppendUtf16FromUtf8(StrView8::FromCString(utf8), out);
    return out;
}

// Expat lists names and values in turn and ends with a null, hence the step of two. The result is
// null when the attribute is absent.
const char* Attribute(const char** attributes, const char* name) {
    for (int i = 0; attributes[i] != nullptr; i += 2)
        if (std::string_view(attributes[i]) == name) return attributes[i + 1];
    return nullptr;
}

void OnStart(void* data, const char* name, const char** attributes) {
    auto* s = static_cast<ParseState*>(data);
    ++s->depth;
    const std::string_view element(name);
    if (s->depth == 2) {
        // Cleared first, so the statuses of an unknown transport cannot fall to the service before
        // it.
        s->service = 0;
        if (element != "transport") return;
        const char* value = Attribute(attributes, "name");
        if (value == nullptr) return;
        const auto word = Utf16(value);
        for (const auto& t : kTransports)
            if (word.Sv() == t.name) s->service = t.service;
    } else if (s->depth == 3 && s->service != 0 && element == "status") {
        const char* value = Attribute(attributes, "id");
        s->kind = value == nullptr ? 0 : CustomStatusKindFromWord(Utf16(value));
        s->in_status = s->kind != 0;
        // Drops the text of the status before, since OnText only appends.
        s->text.Zero();
    }
}

void OnEnd(void* data, const char*) {
    auto* s = static_cast<ParseState*>(data);
    // The depth test keeps the end of an element nested in the status (depth 4) from storing the
    // entry early.
    if (s->depth == 3 && s->in_status) {
        s->entries.push_back(Entry{s->service, s->kind, s->text});
        s->in_status = false;
    }
    --s->depth;
}

// Expat may deliver one text in several pieces, for example around an entity, so each piece is
// appended. A piece has no terminator, hence the length.
void OnText(void* data, const char* text, int length) {
    auto* s = static_cast<ParseState*>(data);
    // Only the status element's own text counts; it is cut at the text limit.
    if (s->in_status && s->depth == 3) AppendUtf16FromUtf8(StrView8(text, length), s->text);
}

struct ParserDeleter {
    void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};

}  // namespace

StrView16 CustomStatusKindWord(int32_t kind) {
    switch (kind) {
        case kStatusOnline:
            return u"ONLINE";
        case kStatusBusy:
            return u"DND";
        case kStatusNotAvailable:
            return u"NA";
        case kStatusAway:
            return u"AWAY";
        case kStatusInvisible:
            return u"INVISIBLE";
        default:
            return u"";
    }
}

int32_t CustomStatusKindFromWord(StrView16 word) {
    for (int32_t kind :
         {kStatusOnline, kStatusBusy, kStatusNotAvailable, kStatusAway, kStatusInvisible})
        if (word.Equals(CustomStatusKindWord(kind))) return kind;
    return 0;
}

std::u16string BuildCustomStatusDocument(const CustomStatusLists& lists) {
    std::u16string doc = u"<?xml version='1.0' encoding='UTF-16'?><statuses>";
    for (const auto& t : kTransports) {
        const PtrArray<CustomStatus>* list = lists(t.service);
        if (list == nullptr || list->Count() == 0) continue;
        doc += u"<transport name = '";
        doc += t.name;
        doc += u"'>";
        list->ForEach([&](const CustomStatus& entry) {
            doc += u"<status id = '";
            doc += CustomStatusKindWord(entry.kind).Sv();
            doc += u"'>";
            AppendEscaped(doc, entry.text);
            doc += u"</status>";
        });
        doc += u"</transport>";
    }
    doc += u"</statuses>";
    return doc;
}

bool ParseCustomStatusDocument(std::u16string_view document,
                               const std::function<void(int32_t, int32_t, StrView16)>& add) {
    // The units are handed to Expat as UTF-16LE bytes; that overrides the declaration's name.
    std::string bytes;
    bytes.reserve(document.size() * 2);
    // Low byte first: the unit 0x20AC becomes the bytes AC 20.
    for (char16_t u : document) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate("UTF-16LE"));
    if (!parser) return false;
    ParseState state;
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser.get(), OnText);
    // The final flag makes Expat reject a document that ends early, such as one with an unclosed
    // element or no element at all.
    if (XML_Parse(parser.get(), bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) !=
        XML_STATUS_OK)
        return false;
    for (const auto& e : state.entries) add(e.service, e.kind, e.text);
    return true;
}

}  // namespace quillo
