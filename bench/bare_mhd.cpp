// The floor for the pollen service's figures: a bare libmicrohttpd server started with the
// service's daemon flags and options (the same pool of threads, backlog, idle time-out, memory per
// connection and connection limit, on loopback), answering every request with one fixed body of
// the size of a report and nothing else: no access log, no judging of heads.
//   bench_bare_mhd [--port N]   prints "listening on http://127.0.0.1:PORT", stops on SIGTERM
#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "service/pollen/open_files.h"
#include "service/pollen/usable_cores.h"

namespace {

// As long as a region's report.
const std::string kBody = "{\"success\":true,\"data\":{" + std::string(288, 'x') + "}}";

MHD_Result on_request(void*, MHD_Connection* connection, const char*, const char*, const char*,
                      const char*, size_t*, void** state) {
    static int announced;
    if (*state == nullptr) {
        *state = &announced;
        return MHD_YES;
    }
    MHD_Response* response = MHD_create_response_from_buffer(
        kBody.size(), const_cast<char*>(kBody.data()), MHD_RESPMEM_PERSISTENT);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE,
                            "application/json; charset=utf-8");
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_OK, response);
    MHD_destroy_response(response);
    return queued;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned port = 0;
    if (argc == 3 && std::strcmp(argv[1], "--port") == 0)
        port = static_cast<unsigned>(std::atoi(argv[2]));
    const unsigned threads = pollini::pool_threads();
    const unsigned connections =
        pollini::connection_limit(pollini::raise_open_file_limit(threads), threads);
    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    loopback.sin_port = htons(static_cast<uint16_t>(port));
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    MHD_Daemon* daemon = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ERROR_LOG,
        static_cast<uint16_t>(port), nullptr, nullptr, &on_request, nullptr, MHD_OPTION_SOCK_ADDR,
        &loopback, MHD_OPTION_THREAD_POOL_SIZE, threads, MHD_OPTION_LISTEN_BACKLOG_SIZE, 1024u,
        MHD_OPTION_CONNECTION_LIMIT, connections, MHD_OPTION_CONNECTION_TIMEOUT, 15u,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, size_t{64} * 1024, MHD_OPTION_END);
    if (!daemon) return 1;
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
    std::printf("listening on http://127.0.0.1:%u\n", info ? info->port : port);
    std::fflush(stdout);
    int received = 0;
    sigwait(&stop, &received);
    MHD_stop_daemon(daemon);
    return 0;
}
