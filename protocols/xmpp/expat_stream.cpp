/*
 * Feeds the bytes of one long-lived XML stream to Expat and passes elements and text on to a
 * handler, within limits on memory, nesting depth and token length. Feed drives everything: it
 * calls ParseBuffer, Expat calls back into the static On functions, and these record the depth and
 * the end of the last event. Once enough bytes have passed, OnEnd suspends the parser between two
 * children of the root; Feed then renews it and goes on with the rest of the buffer. The first
 * error stays, and later calls to Feed return it.
 */
#include "protocols/xmpp/expat_stream.h"

#include <expat.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace quillo::xmpp {
namespace {

// Each block Expat asks for carries its size in front, so that the stream can account for it.
constexpr size_t kHeader = alignof(std::max_align_t);

// The stream on whose behalf Expat runs just now. Expat's memory functions take no user data;
// every call into Expat happens inside one of the stream's operations, which sets this.
thread_local ExpatStream* t_owner = nullptr;

// Makes a stream the current owner for one block of code. The previous owner is put back at the
// end, so a handler that runs another stream's operation inside a callback does not spoil the
// outer stream's memory count.
class OwnerScope {
  public:
    explicit OwnerScope(ExpatStream* owner) : previous_(t_owner) { t_owner = owner; }
    ~OwnerScope() { t_owner = previous_; }
    OwnerScope(const OwnerScope&) = delete;
    OwnerScope& operator=(const OwnerScope&) = delete;

  private:
    ExpatStream* previous_;
};

// Valid only for blocks from Allocate or Reallocate, which put the size kHeader bytes before the
// address they return.
size_t BlockSize(void* block) {
    size_t size = 0;
    std::memcpy(&size, static_cast<char*>(block) - kHeader, sizeof size);
    return size;
}

XML_Parser AsParser(void* p) { return static_cast<XML_Parser>(p); }

}  // namespace

// The stream's own codes are handled first; the remaining ones are taken as Expat's, so the two
// ranges must not overlap.
StrView8 ExpatStream::Describe(int32_t error) {
    switch (error) {
        case kErrorNone:
            return "no error";
        case kErrorTokenTooLong:
            return "a token longer than the reader takes";
        case kErrorTooDeep:
            return "elements nested too deep";
        case kErrorDoctype:
            return "a document type declaration";
        case kErrorNoParser:
            return "no memory for the XML parser";
        case kErrorHalted:
            return "bytes after the end of the stream";
        default:
            break;
    }
    const XML_LChar* text = XML_ErrorString(static_cast<XML_Error>(error));
    return text != nullptr ? StrView8::FromCString(text) : StrView8("invalid XML");
}

ExpatStream::ExpatStream(ExpatHandler& handler, ExpatLimits limits)
    : handler_(handler), limits_(limits) {
    OwnerScope scope(this);
    // A failure is only noted here; the first Feed returns it without touching the missing parser.
    if (!CreateParser()) error_ = kErrorNoParser;
}

ExpatStream::~ExpatStream() {
    // Freeing the parser calls Release, which needs the owner to reduce heap_bytes_.
    OwnerScope scope(this);
    FreeParser();
}

void* ExpatStream::Allocate(size_t size) {
    ExpatStream* owner = t_owner;
    // Compares with what is left rather than adding to heap_bytes_, so a huge size cannot overflow
    // the sum. Only the requested bytes count towards the limit, not the header. Expat sees the
    // null as running out of memory.
    if (owner != nullptr && size > owner->limits_.max_parser_bytes - owner->heap_bytes_)
        return nullptr;
    if (size > SIZE_MAX - kHeader) return nullptr;
    char* base = static_cast<char*>(std::malloc(kHeader + size));
    if (base == nullptr) return nullptr;
    std::memcpy(base, &size, sizeof size);
    if (owner != nullptr) owner->heap_bytes_ += size;
    return base + kHeader;
}

// Only growth is checked against the limit: going from 100 to 160 bytes needs 60 more. When null
// is returned the old block is still valid and still counted, as realloc's contract asks.
void* ExpatStream::Reallocate(void* block, size_t size) {
    if (block == nullptr) return Allocate(size);
    ExpatStream* owner = t_owner;
    const size_t old_size = BlockSize(block);
    if (owner != nullptr && size > old_size &&
        size - old_size > owner->limits_.max_parser_bytes - owner->heap_bytes_)
        return nullptr;
    if (size > SIZE_MAX - kHeader) return nullptr;
    char* base =
        static_cast<char*>(std::realloc(static_cast<char*>(block) - kHeader, kHeader + size));
    if (base == nullptr) return nullptr;
    std::memcpy(base, &size, sizeof size);
    if (owner != nullptr) owner->heap_bytes_ = owner->heap_bytes_ - old_size + size;
    return base + kHeader;
}

void ExpatStream::Release(void* block) {
    if (block == nullptr) return;
    ExpatStream* owner = t_owner;
    // The size has to be read before the block is freed.
    if (owner != nullptr) owner->heap_bytes_ -= BlockSize(block);
    std::free(static_cast<char*>(block) - kHeader);
}

bool ExpatStream::CreateParser() {
    static const XML_Memory_Handling_Suite kMemory = {&Allocate, &Reallocate, &Release};
    // No namespace separator: names arrive as written ("stream:stream").
    parser_ = XML_ParserCreate_MM("UTF-8", &kMemory, nullptr);
    // The memory limit applies to creation too, so a very low limit ends here as well.
    if (parser_ == nullptr) return false;
    InstallHandlers();
    return true;
}

// Runs after creation and again after each reset, because XML_ParserReset clears the handlers and
// the user data.
void ExpatStream::InstallHandlers() {
    XML_Parser p = AsParser(parser_);
    XML_SetUserData(p, this);
    XML_SetElementHandler(p, &OnStart, &OnEnd);
    XML_SetCharacterDataHandler(p, &OnText);
    // Everything else (declarations, comments, processing instructions) only moves the position
    // that the token limit is measured from; entities are still expanded.
    XML_SetDefaultHandlerExpand(p, &OnOther);
    // A stream has no document type; refusing it also rules out entity declarations.
    XML_SetStartDoctypeDeclHandler(p, &OnDoctype);
#if XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 6)
    // Deferred reparsing would hold back the end of a stanza until more bytes arrive.
    XML_SetReparseDeferralEnabled(p, XML_FALSE);
#endif
}

void ExpatStream::FreeParser() {
    if (parser_ == nullptr) return;
    XML_ParserFree(AsParser(parser_));
    parser_ = nullptr;
}

// Takes the next bytes, which may end in the middle of a tag, and returns the error state. Each
// round parses the rest of the buffer; a suspension gives the offset at which the renewed parser
// goes on.
int32_t ExpatStream::Feed(StrView8 bytes) {
    if (error_ != kErrorNone) return error_;
    OwnerScope scope(this);
    StrView8 rest = bytes;
    for (;;) {
        int32_t resume_at = -1;
        if (!ParseBuffer(rest, &resume_at)) break;
        if (resume_at < 0) break;
        rest = rest.From(resume_at);
        // Renewal comes before the test for an empty rest: even if the buffer ended exactly at the
        // suspension, the next call needs a parser that is ready.
        if (!Renew() || rest.IsEmpty()) break;
    }
    // Bytes fed since the end of the last event belong to an unfinished token. With fed_ at 5000
    // and event_end_ at 1200, 3800 bytes are open.
    if (error_ == kErrorNone && fed_ - event_end_ > limits_.max_token_bytes)
        Stop(kErrorTokenTooLong);
    // The parser is freed only here, after XML_Parse has returned; Stop can run inside a callback,
    // where Expat is still using it.
    if (error_ != kErrorNone) FreeParser();
    return error_;
}

bool ExpatStream::ParseBuffer(StrView8 bytes, int32_t* rest_offset) {
    XML_Parser p = AsParser(parser_);
    // Taken before fed_ moves on, so that OnEnd can turn a stream position into an offset in this
    // buffer.
    buffer_start_ = fed_;
    fed_ += bytes.Length();
    since_renewal_ += bytes.Length();
    resume_offset_ = -1;
    const XML_Status status = XML_Parse(p, bytes.Data(), bytes.Length(), XML_FALSE);
    if (status == XML_STATUS_ERROR) {
        // A code set by Stop takes precedence; Expat itself would only report that parsing was
        // aborted.
        if (error_ == kErrorNone) error_ = static_cast<int32_t>(XML_GetErrorCode(p));
        if (error_ == kErrorNone) error_ = XML_ERROR_ABORTED;
        return false;
    }
    if (status == XML_STATUS_SUSPENDED) *rest_offset = resume_offset_;
    return error_ == kErrorNone;
}

// Resets the parser and brings it back to the state just inside the root element. Positions start
// again at zero because Expat's byte index does.
bool ExpatStream::Renew() {
    XML_Parser p = AsParser(parser_);
    if (XML_ParserReset(p, "UTF-8") != XML_TRUE) {
        Stop(kErrorNoParser);
        return false;
    }
    InstallHandlers();
    ++renewals_;
    depth_ = 0;
    fed_ = 0;
    event_end_ = 0;
    buffer_start_ = 0;
    since_renewal_ = 0;
    resume_offset_ = -1;
    // Only the root's name is replayed, without its attributes. For "stream:stream" the text is
    // "<stream:stream>", so fed_ starts at 15.
    const std::string replay = "<" + root_name_ + ">";
    // While muted, the callbacks still keep depth and position but do not tell the handler, which
    // has already seen the root open.
    muted_ = true;
    const XML_Status status =
        XML_Parse(p, replay.data(), static_cast<int>(replay.size()), XML_FALSE);
    muted_ = false;
    fed_ = static_cast<int64_t>(replay.size());
    // Exactly one open element is expected; anything else would put later stanzas at the wrong
    // depth.
    if (status != XML_STATUS_OK || depth_ != 1) {
        Stop(error_ != kErrorNone ? error_ : static_cast<int32_t>(XML_GetErrorCode(p)));
        return false;
    }
    return true;
}

void ExpatStream::NoteEventEnd() {
    XML_Parser p = AsParser(parser_);
    const XML_Index index = XML_GetCurrentByteIndex(p);
    // Expat gives a negative index when it has no position; the last known end is then kept.
    if (index >= 0) event_end_ = index + XML_GetCurrentByteCount(p);
}

// Keeps the first code and aborts parsing for good, unlike the resumable stop in OnEnd. XML_Parse
// then returns an error to ParseBuffer.
void ExpatStream::Stop(int32_t code) {
    if (error_ == kErrorNone) error_ = code;
    if (parser_ != nullptr) XML_StopParser(AsParser(parser_), XML_FALSE);
}

void ExpatStream::OnStart(void* self, const char* name, const char** attributes) {
    auto* s = static_cast<ExpatStream*>(self);
    if (s->Quiet()) return;
    s->NoteEventEnd();
    // Tested before counting: with max_depth 3, three nested elements pass and the fourth stops
    // the stream.
    if (s->depth_ >= s->limits_.max_depth) {
        s->Stop(kErrorTooDeep);
        return;
    }
    ++s->depth_;
    if (s->muted_) return;
    // Remembered once, from the stream's first element, for Renew to replay.
    if (s->depth_ == 1 && s->root_name_.empty()) s->root_name_ = name;
    s->handler_.OnElementStart(StrView8::FromCString(name), XmlAttributes(attributes));
}

void ExpatStream::OnEnd(void* self, const char* name) {
    auto* s = static_cast<ExpatStream*>(self);
    if (s->Quiet()) return;
    s->NoteEventEnd();
    if (s->depth_ > 0) --s->depth_;
    if (s->muted_) return;
    s->handler_.OnElementEnd(StrView8::FromCString(name));
    // Tested after the handler has run, as that may have caused an error. Depth 1 means a child of
    // the root has just closed, so only the root needs to be rebuilt.
    if (s->error_ == kErrorNone && s->depth_ == 1 &&
        s->since_renewal_ > s->limits_.reset_after_bytes && !s->root_name_.empty()) {
        // Where the rest of the current buffer begins: an event ending at 5300 in a buffer that
        // started at 5000 gives 300. The suspended parser is not resumed; Renew resets it.
        s->resume_offset_ = static_cast<int32_t>(s->event_end_ - s->buffer_start_);
        XML_StopParser(AsParser(s->parser_), XML_TRUE);
    }
}

// Expat may split one run of text over several calls, so the handler has to join the pieces.
void ExpatStream::OnText(void* self, const char* text, int length) {
    auto* s = static_cast<ExpatStream*>(self);
    if (s->Quiet()) return;
    s->NoteEventEnd();
    if (s->muted_ || length <= 0) return;
    s->handler_.OnCharacterData(StrView8(text, length));
}

void ExpatStream::OnOther(void* self, const char* text, int length) {
    (void)text;
    (void)length;
    auto* s = static_cast<ExpatStream*>(self);
    if (s->Quiet()) return;
    // Without this, a long run of comments would count as one unfinished token.
    s->NoteEventEnd();
}

void ExpatStream::OnDoctype(void* self, const char* name, const char* system_id,
                            const char* public_id, int has_internal_subset) {
    (void)name;
    (void)system_id;
    (void)public_id;
    (void)has_internal_subset;
    static_cast<ExpatStream*>(self)->Stop(kErrorDoctype);
}

}  // namespace quillo::xmpp
