// One long-lived XML document (an XMPP stream) parsed in push mode by Expat, with every resource
// the parser may take bounded, because the bytes come from the network:
//   - a token that is still incomplete after max_token_bytes (a huge start tag or attribute,
//     a comment without end) stops the parse;
//   - elements nested deeper than max_depth stop the parse;
//   - the parser's heap is capped at max_parser_bytes (an allocation beyond it fails, which
//     Expat reports as an error);
//   - Expat remembers every distinct element and attribute name for the life of a document, so
//     after reset_after_bytes of input the parser is renewed at the next boundary between two
//     children of the root element: a fresh parser continues behind a replayed root start tag,
//     which the handler never sees.
// After the first error nothing more is parsed and the parser's memory is given back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/text/str.h"
#include "protocols/xmpp/xml_attributes.h"

namespace quillo::xmpp {

class ExpatHandler {
  public:
    virtual ~ExpatHandler() = default;
    virtual void OnElementStart(StrView8 name, const XmlAttributes& attributes) = 0;
    virtual void OnElementEnd(StrView8 name) = 0;
    // One piece of character data; a text node may arrive in any number of pieces.
    virtual void OnCharacterData(StrView8 text) = 0;
};

struct ExpatLimits {
    int32_t max_token_bytes = 64 * 1024;
    int32_t max_depth = 256;
    size_t max_parser_bytes = 16u << 20;
    int64_t reset_after_bytes = 256 * 1024;
};

// Error codes of our own, beyond Expat's XML_Error values.
enum ExpatStreamError : int32_t {
    kErrorNone = 0,
    kErrorTokenTooLong = 1001,
    kErrorTooDeep = 1002,
    kErrorDoctype = 1003,
    kErrorNoParser = 1004,
    kErrorHalted = 1005,
};

class ExpatStream {
  public:
    explicit ExpatStream(ExpatHandler& handler, ExpatLimits limits = {});
    ~ExpatStream();
    ExpatStream(const ExpatStream&) = delete;
    ExpatStream& operator=(const ExpatStream&) = delete;

    // Parses bytes as the continuation of the document (never its end). Returns 0, or the error
    // code that stopped parsing; once stopped, every later call returns that code again.
    int32_t Feed(StrView8 bytes);

    // Ends the document at the current event, for a stream that something else takes over
    // (TLS, a restart after SASL): nothing after it is reported, and Feed returns kErrorHalted
    // from then on. Called from a handler.
    void Halt() { Stop(kErrorHalted); }

    int32_t Error() const { return error_; }
    // What an error code says about the received document, in a few words.
    static StrView8 Describe(int32_t error);
    // Open elements, the root included.
    int32_t Depth() const { return depth_; }
    // Bytes Expat holds on the heap now.
    size_t ParserBytes() const { return heap_bytes_; }
    // How many times the parser has been renewed.
    int32_t Renewals() const { return renewals_; }

  private:
    static void OnStart(void* self, const char* name, const char** attributes);
    static void OnEnd(void* self, const char* name);
    static void OnText(void* self, const char* text, int length);
    static void OnOther(void* self, const char* text, int length);
    static void OnDoctype(void* self, const char* name, const char* system_id,
                          const char* public_id, int has_internal_subset);

    bool CreateParser();
    void InstallHandlers();
    void FreeParser();
    // Parses one buffer with the current parser; returns false on error. *rest_offset is set
    // when the parser was suspended to be renewed: the offset in bytes where parsing continues.
    bool ParseBuffer(StrView8 bytes, int32_t* rest_offset);
    bool Renew();
    void NoteEventEnd();
    // The handlers ignore everything after a stop, and after a suspension for renewal: Expat may
    // still report an event or two, and those bytes are parsed again by the renewed parser.
    bool Quiet() const { return error_ != kErrorNone || resume_offset_ >= 0; }
    void Stop(int32_t code);

    static void* Allocate(size_t size);
    static void* Reallocate(void* block, size_t size);
    static void Release(void* block);

    ExpatHandler& handler_;
    ExpatLimits limits_;
    void* parser_ = nullptr;  // XML_Parser
    int32_t error_ = kErrorNone;
    int32_t depth_ = 0;
    int32_t renewals_ = 0;
    size_t heap_bytes_ = 0;
    // Positions in the current parser's own byte numbering.
    int64_t fed_ = 0;        // bytes given to this parser
    int64_t event_end_ = 0;  // end of the last token it reported
    int64_t buffer_start_ = 0;
    int32_t resume_offset_ = -1;
    // Input since the last renewal; a renewal is due when it passes reset_after_bytes.
    int64_t since_renewal_ = 0;
    bool muted_ = false;  // replaying the root start tag into a renewed parser
    std::string root_name_;
};

}  // namespace quillo::xmpp
