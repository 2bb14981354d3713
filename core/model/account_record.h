// One service account: where to connect, who to log in as, and the chosen status.
#pragma once

#include "core/model/record.h"
#include "core/text/str.h"

namespace quillo {

struct AccountRecord : Record {
    static constexpr RecordKind kKind = RecordKind::kAccount;

    uint8_t secure = 0;  // connect with TLS (Google Talk)
    StrBuf8<35> host;    // an MSN referral replaces it at run time
    int32_t port = 0;
    int32_t status = 0;  // the user's chosen status code, saved to the settings
    StrBuf8<100> login;
    StrBuf8<35> password;
    StrBuf8<256> sb_cookie;     // MSN: authentication string of the last switchboard referral
    int32_t attempts_left = 0;  // remaining automatic reconnections
    StrBuf8<255> status_text;   // UTF-8, empty when none

    AccountRecord() : Record(kKind) {}
    AccountRecord(int32_t service, StrView8 host_name, int32_t port_number, StrView8 login_name,
                  StrView8 password_text, int32_t status_code, int32_t attempts)
        : Record(kKind, service),
          host(host_name),
          port(port_number),
          status(status_code),
          login(login_name),
          password(password_text),
          attempts_left(attempts) {}

    // A copy keeps every field but the event code, which starts at none.
    AccountRecord(const AccountRecord& other) : Record(other) {
        CopyFields(other);
        code = ImEvent::None;
    }
    AccountRecord& operator=(const AccountRecord& other) {
        if (this != &other) {
            protocol = other.protocol;
            CopyFields(other);
        }
        return *this;
    }

  private:
    void CopyFields(const AccountRecord& o) {
        secure = o.secure;
        host = o.host;
        port = o.port;
        status = o.status;
        login = o.login;
        password = o.password;
        sb_cookie = o.sb_cookie;
        attempts_left = o.attempts_left;
        status_text = o.status_text;
    }
};

}  // namespace quillo
