// The XMPP session's connection played by a test: the link notes where it was sent, what the
// session sent (one entry a Send) and its TLS steps, and answers as the record says.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/session/connection_listener.h"
#include "protocols/xmpp/xmpp_link.h"

namespace quillo::xmpp::testing {

struct LinkRecord {
    std::vector<std::string> sent;
    std::string host;
    int32_t port = 0;
    bool secure = false;
    int connects = 0;
    int32_t chunk_size = -1;
    bool connect_result = true;
    int tls_starts = 0;
    bool tls_result = true;
    std::string exporter;     // the stream's tls-exporter binding data; none when empty
    bool send_fails = false;  // every Send refused, as by a connection that has just failed
};

class FakeLink : public XmppLink {
  public:
    explicit FakeLink(LinkRecord& record) : record_(record) {}
    void SetTarget(StrView8 host, int32_t port, bool secure) override {
        record_.host = host.ToStd();
        record_.port = port;
        record_.secure = secure;
    }
    bool Connect() override {
        ++record_.connects;
        return record_.connect_result;
    }
    int32_t Send(StrView8 bytes) override {
        if (record_.send_fails) return 0;
        record_.sent.push_back(bytes.ToStd());
        return bytes.Length();
    }
    bool Encrypted() const override { return record_.secure; }
    bool StartTls() override {
        ++record_.tls_starts;
        return record_.tls_result;
    }
    bool ChannelBinding(StrView8 type, EditStr8& out) override {
        out.Zero();
        if (type != "tls-exporter" || record_.exporter.empty()) return false;
        out.Assign(record_.exporter);
        return true;
    }

  private:
    LinkRecord& record_;
};

inline XmppLinkFactory FakeLinkFactory(LinkRecord& record) {
    return [&record](ConnectionListener&, int32_t chunk_size) -> std::unique_ptr<XmppLink> {
        record.chunk_size = chunk_size;
        return std::make_unique<FakeLink>(record);
    };
}

}  // namespace quillo::xmpp::testing
