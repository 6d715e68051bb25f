// The libmicrohttpd daemon and its request callback.
#include "service/pollen/http_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "service/pollen/request_handler.h"

namespace pollini {

namespace {

// Enough for hundreds of clients connecting at once: the kernel caps it at somaxconn.
constexpr unsigned kListenBacklog = 1024;
constexpr unsigned kConnectionLimit = 2048;
constexpr unsigned kIdleSeconds = 15;

// One write(2) per line, so lines from different threads never interleave.
void write_line(const std::string& line) {
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(STDOUT_FILENO, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a closed output loses the log, never the reply
        data += n;
        left -= static_cast<std::size_t>(n);
    }
}

std::optional<std::string_view> argument(MHD_Connection* connection, const char* name) {
    const char* value = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, name);
    if (!value) return std::nullopt;
    return std::string_view(value);
}

std::string client_of(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr || info->client_addr->sa_family != AF_INET) return "-";
    char text[INET_ADDRSTRLEN] = "-";
    const auto* in = reinterpret_cast<const sockaddr_in*>(info->client_addr);
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    return text;
}

// The library's own messages, on standard error; a key that one of them quotes is masked.
void library_message(void* /*cls*/, const char* format, va_list args) {
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    std::string message = text;
    for (auto at = message.find("key="); at != std::string::npos;
         at = message.find("key=", at + 4)) {
        auto end = message.find_first_of("& \r\n'\"", at + 4);
        message.replace(at + 4, (end == std::string::npos ? message.size() : end) - (at + 4),
                        "<hidden>");
    }
    while (!message.empty() && message.back() == '\n') message.pop_back();
    std::fprintf(stderr, "respirello-pollini: %s\n", message.c_str());
}

MHD_Result on_request(void* cls, MHD_Connection* connection, const char* url, const char* method,
                      const char* /*version*/, const char* /*upload_data*/,
                      size_t* upload_data_size, void** request_state) {
    // A GET is answered on the call after the one that announces it, which keeps the connection
    // open for the client's next request; a GET that carries a body is not served (the connection
    // closes). Any other method is refused at once, its body unread, and the connection closes
    // after the refusal.
    static int announced;
    bool get = std::strcmp(method, MHD_HTTP_METHOD_GET) == 0;
    if (get && *request_state == nullptr) {
        *request_state = &announced;
        return MHD_YES;
    }
    if (get && *upload_data_size != 0) return MHD_NO;
    auto started = std::chrono::steady_clock::now();
    const auto& shared = *static_cast<const HttpServer::Shared*>(cls);

    Request request;
    request.method = method;
    request.path = url;
    request.loc = argument(connection, "loc");
    request.key = argument(connection, "key");
    request.t = argument(connection, "t");
    Reply reply = answer(request, shared.keys, shared.today ? *shared.today : local_today());

    MHD_Response* response = MHD_create_response_from_buffer(reply.body.size(), reply.body.data(),
                                                             MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE,
                            "application/json; charset=utf-8");
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    if (reply.status == MHD_HTTP_METHOD_NOT_ALLOWED) {
        MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, "GET");
    }
    MHD_Result queued = MHD_queue_response(connection, reply.status, response);
    MHD_destroy_response(response);

    auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    std::string client = client_of(connection);
    write_line(access_line({std::chrono::system_clock::now(), client, &request, reply.status,
                            reply.body.size(), took}));
    return queued;
}

}  // namespace

std::optional<HttpServer> HttpServer::start(ServerOptions options, std::string* error) {
    HttpServer server;
    server.shared_ = std::make_unique<Shared>(Shared{std::move(options.keys), options.today});

    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    loopback.sin_port = htons(options.port);
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
    server.daemon_ = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ERROR_LOG, options.port, nullptr,
        nullptr, &on_request, server.shared_.get(), MHD_OPTION_EXTERNAL_LOGGER, &library_message,
        nullptr, MHD_OPTION_SOCK_ADDR, &loopback, MHD_OPTION_THREAD_POOL_SIZE, threads,
        MHD_OPTION_LISTEN_BACKLOG_SIZE, kListenBacklog, MHD_OPTION_CONNECTION_LIMIT,
        kConnectionLimit, MHD_OPTION_CONNECTION_TIMEOUT, kIdleSeconds, MHD_OPTION_END);
    if (!server.daemon_) {
        *error = "cannot listen on 127.0.0.1:" + std::to_string(options.port) + " (" +
                 std::strerror(errno) + ")";
        return std::nullopt;
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(server.daemon_, MHD_DAEMON_INFO_BIND_PORT);
    server.port_ = info ? info->port : options.port;
    return server;
}

HttpServer::HttpServer(HttpServer&& other) noexcept
    : daemon_(other.daemon_), port_(other.port_), shared_(std::move(other.shared_)) {
    other.daemon_ = nullptr;
}

HttpServer::~HttpServer() {
    stop();
}

void HttpServer::stop() {
    if (daemon_) MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
}

}  // namespace pollini
