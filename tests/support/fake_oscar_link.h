// The OSCAR session's connections played by a test: each records what the session sent (split
// into FLAP frames for the checks) and hands the server's bytes to the session.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes/byte_reader.h"
#include "core/session/connection_listener.h"
#include "protocols/oscar/oscar_link.h"
#include "tests/support/byte_feed.h"

namespace quillo::oscar::test {

// One frame the client sent, split into its parts.
struct SentFrame {
    uint8_t channel = 0;
    uint16_t sequence = 0;
    std::string body;
    ByteReader reader() const { return ByteReader(body); }
    uint16_t family() const { return reader().U16Be(0).value_or(0); }
    uint16_t subtype() const { return reader().U16Be(2).value_or(0); }
    uint32_t request_id() const { return reader().U32Be(6).value_or(0); }
    bool Is(uint16_t f, uint16_t s) const {
        return channel == 2 && family() == f && subtype() == s;
    }
};

// Splits sent bytes into frames, independently of the client's own assembler.
inline std::vector<SentFrame> SplitFrames(const std::string& bytes) {
    std::vector<SentFrame> frames;
    const ByteReader r(bytes);
    size_t pos = 0;
    while (r.Has(pos, 6)) {
        EXPECT_EQ(*r.U8(pos), 0x2A) << "frame start at " << pos;
        const uint16_t length = *r.U16Be(pos + 4);
        if (!r.Has(pos + 6, length)) {
            ADD_FAILURE() << "truncated frame at " << pos;
            break;
        }
        frames.push_back(
            {*r.U8(pos + 1), *r.U16Be(pos + 2), std::string(*r.Text(pos + 6, length))});
        pos += 6 + length;
    }
    EXPECT_EQ(pos, bytes.size());
    return frames;
}

class ScriptedLink : public OscarLink {
  public:
    ScriptedLink(ConnectionListener& listener, std::string host, int32_t port,
                 std::string& transcript)
        : listener(&listener), host(std::move(host)), port(port), sent(transcript) {}
    bool Connect() override {
        ++connects;
        return true;
    }
    void Disconnect() override {
        connected = false;
        ++disconnects;
    }
    int32_t Send(StrView8 bytes) override {
        sent.append(bytes.Sv());
        return bytes.Length();
    }
    bool IsConnected() const override { return connected; }

    // What the server side does.
    void Open() {
        connected = true;
        listener->OnConnected();
    }
    void Receive(std::string_view bytes) { ::quillo::testing::FeedBytes(*listener, bytes); }
    std::vector<SentFrame> Frames() const { return SplitFrames(sent); }
    // Frames sent since the last call.
    std::vector<SentFrame> TakeFrames() {
        auto frames = SplitFrames(sent);
        sent.clear();
        return frames;
    }

    ConnectionListener* listener;
    std::string host;
    int32_t port;
    bool connected = false;
    int connects = 0;
    int disconnects = 0;
    std::string& sent;  // kept by the LinkLog, so it outlives the link
};

// Every connection a session made, in order.
struct LinkLog {
    OscarLinkFactory Factory() {
        return [this](ConnectionListener& listener, StrView8 host,
                      int32_t port) -> std::unique_ptr<OscarLink> {
            auto link = std::make_unique<ScriptedLink>(listener, host.ToStd(), port,
                                                       transcripts.emplace_back());
            links.push_back(link.get());
            return link;
        };
    }
    ScriptedLink& last() { return *links.back(); }
    std::vector<ScriptedLink*> links;     // owned by the session
    std::deque<std::string> transcripts;  // every link's sent bytes, one per link
};

}  // namespace quillo::oscar::test
