#include "bench/session/forked_server.h"

#include <sys/wait.h>
#include <unistd.h>

#include <utility>

#include "tests/peers/scripted_server.h"

namespace quillo::bench {

ForkedServer::ForkedServer(std::function<bool(peers::PeerConnection&)> script) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return;
    child_ = fork();
    if (child_ == 0) {
        close(pipe_fds[0]);
        bool ok = false;
        {
            peers::ScriptedServer server;
            const uint16_t port = server.Port();
            ok = write(pipe_fds[1], &port, sizeof port) == sizeof port;
            close(pipe_fds[1]);
            if (ok) {
                server.Serve(std::move(script), 60000);
                ok = static_cast<bool>(server.Finish(120000));
            }
        }
        _exit(ok ? 0 : 1);
    }
    close(pipe_fds[1]);
    if (child_ > 0 && read(pipe_fds[0], &port_, sizeof port_) != sizeof port_) port_ = 0;
    close(pipe_fds[0]);
}

bool ForkedServer::Succeeded() {
    if (!waited_ && child_ > 0) {
        int status = 0;
        waited_ = waitpid(child_, &status, 0) == child_;
        succeeded_ = waited_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return succeeded_;
}

ForkedServer::~ForkedServer() { Succeeded(); }

}  // namespace quillo::bench
