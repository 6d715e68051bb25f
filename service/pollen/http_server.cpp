// The libmicrohttpd daemon and its request callback.
#include "service/pollen/http_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "service/pollen/local_day.h"
#include "service/pollen/open_files.h"
#include "service/pollen/reply_cache.h"
#include "service/pollen/request_handler.h"
#include "service/pollen/request_start.h"
#include "service/pollen/url_unescape.h"
#include "service/pollen/usable_cores.h"
#include "service/pollen/weekly_report.h"

namespace pollini {

namespace {

// Enough for hundreds of clients connecting at once: the kernel caps it at somaxconn.
constexpr unsigned kListenBacklog = 1024;
constexpr unsigned kIdleSeconds = 15;
// A request's line and header fields must have come this long after the connection opened or
// the previous reply went; the bytes that trickle in meanwhile do not extend it.
constexpr auto kHeadDeadline = std::chrono::seconds(10);
// Only a head that waited this long is sent away to make room for new clients.
constexpr auto kEvictableAfter = std::chrono::seconds(1);
constexpr auto kSweepEvery = std::chrono::milliseconds(200);
// Each connection's memory holds the request head and the records of its fields and parameters:
// with 64 KB a head of 32 KB (a long request line or header field) reaches the handler. Above
// 32 KB the library maps each connection's memory on its own (mmap), which costs new connections
// much of their rate on a machine of many cores (bench/service.sh).
constexpr std::size_t kConnectionMemory = std::size_t{64} * 1024;
// A connection is handed over only once its first bytes are there (or after this long), so
// that they can be judged before the library reads them: this much of them.
constexpr int kDeferAcceptSeconds = 5;
constexpr std::size_t kStartJudged = 1024;
// What a refused connection had sent is read away, up to this much, before the refusal goes, so
// that the close after it is an orderly end and not a reset that could drop the refusal.
constexpr std::size_t kMostReadAway = std::size_t{64} * 1024;

constexpr const char* kJsonType = "application/json; charset=utf-8";

// A reply as the library sends it, made once: its body stays in the cache as long as the response.
void* prepare_response(const Reply& reply) {
    MHD_Response* response = MHD_create_response_from_buffer(
        reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_PERSISTENT);
    if (!response) return nullptr;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, kJsonType);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    if (reply.status == MHD_HTTP_METHOD_NOT_ALLOWED)
        MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, "GET");
    return response;
}

void release_response(void* response) {
    MHD_destroy_response(static_cast<MHD_Response*>(response));
}

// Each of the library's threads keeps its replies and its local day: nothing shared, no lock.
struct ThreadReplies {
    const HttpServer::Shared* owner = nullptr;
    std::unique_ptr<ReplyCache> cache;
    LocalDay day;
};

ThreadReplies& thread_replies(HttpServer::Shared& shared) {
    thread_local ThreadReplies mine;
    if (mine.owner != &shared) {
        mine.cache = std::make_unique<ReplyCache>(shared.keys, prepare_response, release_response);
        mine.owner = &shared;
        mine.day = LocalDay{};
    }
    return mine;
}

// What the service keeps with each connection: its place in the head watch and its client's
// address, both found once when it opens.
struct ConnectionContext {
    HeadWatch::Slot* watched = nullptr;
    char client[INET_ADDRSTRLEN] = "-";
};

ConnectionContext* context_of(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<ConnectionContext*>(info->socket_context) : nullptr;
}

std::optional<std::string_view> argument(MHD_Connection* connection, const char* name) {
    const char* value = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, name);
    if (!value) return std::nullopt;
    return std::string_view(value);
}

void client_of(MHD_Connection* connection, char (&text)[INET_ADDRSTRLEN]) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr || info->client_addr->sa_family != AF_INET) return;
    const auto* in = reinterpret_cast<const sockaddr_in*>(info->client_addr);
    if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) std::strcpy(text, "-");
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

// A Content-Length other than 0 or any Transfer-Encoding announces a body.
bool declares_body(MHD_Connection* connection) {
    const char* length =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    const char* coding =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING);
    return coding != nullptr || (length != nullptr && std::string_view(length) != "0");
}

void log_request(HttpServer::Shared& shared, MHD_Connection* connection, const Request& request,
                 unsigned status, std::size_t bytes,
                 std::chrono::steady_clock::time_point started) {
    auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    const ConnectionContext* context = context_of(connection);
    const std::string_view client = context ? std::string_view(context->client) : "-";
    // A buffer of the thread's own, reused from line to line.
    thread_local std::string line;
    line.clear();
    append_access_line(line,
                       {std::chrono::system_clock::now(), client, &request, status, bytes, took});
    shared.log.add(line);
}

// Another method than GET or HEAD on the site's paths: 405, and the connection closes.
MHD_Result refuse_site_method(HttpServer::Shared& shared, MHD_Connection* connection,
                              const Request& request,
                              std::chrono::steady_clock::time_point started) {
    static const Reply reply{MHD_HTTP_METHOD_NOT_ALLOWED,
                             error_json("only GET and HEAD are served")};
    MHD_Response* response = MHD_create_response_from_buffer(
        reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_PERSISTENT);
    if (!response) return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, kJsonType);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    const MHD_Result queued = MHD_queue_response(connection, reply.status, response);
    MHD_destroy_response(response);
    log_request(shared, connection, request, reply.status, reply.body.size(), started);
    return queued;
}

size_t unescape(void* /*cls*/, MHD_Connection* /*connection*/, char* text) {
    return unescape_in_place(text);
}

MHD_Result on_request(void* cls, MHD_Connection* connection, const char* url, const char* method,
                      const char* /*version*/, const char* /*upload_data*/,
                      size_t* /*upload_data_size*/, void** request_state) {
    // A GET is answered on the call after the one that announces it, which keeps the connection
    // open for the client's next request. Anything else (another method, a GET that announces a
    // body, garbage) is refused at once, its body unread, and the connection closes after the
    // refusal. Every request that reaches here leaves one access line.
    static int announced;
    auto& shared = *static_cast<HttpServer::Shared*>(cls);
    bool first_call = *request_state == nullptr;
    if (first_call) {
        ConnectionContext* context = context_of(connection);
        if (context && context->watched) shared.heads.head_arrived(context->watched);
    }

    Request request;
    request.method = method;
    request.path = url;
    request.has_body = declares_body(connection);
    // With a site, every path but the API's is the site's, which takes HEAD as well as GET.
    const bool to_site = shared.site && request.path != kServicePath && is_token(request.method);
    const bool head = request.method == MHD_HTTP_METHOD_HEAD;
    const bool readable = request.method == MHD_HTTP_METHOD_GET || (to_site && head);
    if (readable && !request.has_body && first_call) {
        *request_state = &announced;
        return MHD_YES;
    }
    auto started = std::chrono::steady_clock::now();
    if (to_site && readable && !request.has_body) {
        const SiteReplies::Outcome outcome = shared.site->answer(connection, url, head);
        log_request(shared, connection, request, outcome.status, outcome.bytes, started);
        return outcome.queued ? MHD_YES : MHD_NO;
    }
    if (to_site && !readable) return refuse_site_method(shared, connection, request, started);
    request.loc = argument(connection, "loc");
    request.key = argument(connection, "key");
    request.t = argument(connection, "t");
    ThreadReplies& replies = thread_replies(shared);
    const Date today =
        shared.today ? *shared.today : replies.day.at(std::chrono::system_clock::now());
    const ReplyCache::Entry entry = replies.cache->reply(request, today);
    auto* response = static_cast<MHD_Response*>(entry.prepared);
    if (!response) return MHD_NO;
    MHD_Result queued = MHD_queue_response(connection, entry.reply->status, response);
    log_request(shared, connection, request, entry.reply->status, entry.reply->body.size(),
                started);
    return queued;
}

void on_request_done(void* cls, MHD_Connection* connection, void** /*request_state*/,
                     MHD_RequestTerminationCode /*why*/) {
    ConnectionContext* context = context_of(connection);
    if (context && context->watched)
        static_cast<HttpServer::Shared*>(cls)->heads.reply_done(context->watched,
                                                                std::chrono::steady_clock::now());
}

// Bytes that cannot begin a request get the service's refusal straight on the socket (the
// library has read nothing yet) and the connection is shut down, which the library then closes.
void refuse_garbage(MHD_Connection* connection, int fd, std::string_view start,
                    HttpServer::Shared& shared) {
    auto started = std::chrono::steady_clock::now();
    Request request;
    request.method = start;
    request.path = "";
    Reply reply = garbage_refusal();
    std::string text =
        "HTTP/1.1 " + std::to_string(reply.status) + " " + MHD_get_reason_phrase_for(reply.status) +
        "\r\nConnection: close\r\nContent-Type: " + kJsonType +
        "\r\nCache-Control: no-store\r\nContent-Length: " + std::to_string(reply.body.size()) +
        "\r\n\r\n" + reply.body;
    char sink[16384];
    for (std::size_t read_away = 0; read_away < kMostReadAway;) {
        ssize_t n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
        if (n <= 0) break;
        read_away += static_cast<std::size_t>(n);
    }
    // The socket's buffer is empty: a refusal this short goes in one call or not at all.
    ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    shared.heads.shut(connection);
    log_request(shared, connection, request, reply.status, reply.body.size(), started);
}

void on_connection(void* cls, MHD_Connection* connection, void** socket_context,
                   MHD_ConnectionNotificationCode event) {
    auto& shared = *static_cast<HttpServer::Shared*>(cls);
    if (event == MHD_CONNECTION_NOTIFY_CLOSED) {
        shared.heads.closed(connection);
        delete static_cast<ConnectionContext*>(*socket_context);
        *socket_context = nullptr;
        return;
    }
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (!info) return;
    int fd = info->connect_fd;
    auto* context = new ConnectionContext;
    *socket_context = context;
    client_of(connection, context->client);
    context->watched = shared.heads.opened(connection, fd, std::chrono::steady_clock::now());

    // Under TLS the first bytes are the TLS greeting, which the library judges itself.
    if (shared.tls) return;
    char start[kStartJudged];
    ssize_t n = ::recv(fd, start, sizeof start, MSG_PEEK | MSG_DONTWAIT);
    if (n <= 0) return;
    std::string_view bytes(start, static_cast<std::size_t>(n));
    if (judge_request_start(bytes) == RequestStart::Garbage) {
        refuse_garbage(connection, fd, bytes, shared);
    }
}

}  // namespace

std::optional<HttpServer> HttpServer::start(ServerOptions options, std::string* error) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(options.port);
    if (inet_pton(AF_INET, options.host.c_str(), &address.sin_addr) != 1) {
        *error = "--host needs an IPv4 address (" + options.host + " is none)";
        return std::nullopt;
    }
    if (options.tls && MHD_is_feature_supported(MHD_FEATURE_TLS) != MHD_YES) {
        *error = "this libmicrohttpd was built without TLS: --tls cannot be served";
        return std::nullopt;
    }

    unsigned threads = pool_threads();
    unsigned connections = connection_limit(raise_open_file_limit(threads), threads);
    HeadWatch::Limits limits{kHeadDeadline, crowded_above(connections), kEvictableAfter};

    HttpServer server;
    server.host_ = options.host;
    server.shared_ =
        std::make_unique<Shared>(std::move(options.keys), options.today, limits, STDOUT_FILENO);
    Shared* shared = server.shared_.get();
    if (options.web_root) {
        shared->site = SiteReplies::open(*options.web_root, error);
        if (!shared->site) return std::nullopt;
    }

    // For an option of two values the first goes in `value`, as the library's options array has it.
    auto pointer = [](auto* function) { return reinterpret_cast<intptr_t>(function); };
    std::vector<MHD_OptionItem> items = {
        {MHD_OPTION_EXTERNAL_LOGGER, pointer(&library_message), nullptr},
        {MHD_OPTION_SOCK_ADDR, 0, &address},
        {MHD_OPTION_THREAD_POOL_SIZE, threads, nullptr},
        {MHD_OPTION_LISTEN_BACKLOG_SIZE, kListenBacklog, nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, connections, nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, kIdleSeconds, nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<intptr_t>(kConnectionMemory), nullptr},
        {MHD_OPTION_NOTIFY_CONNECTION, pointer(&on_connection), shared},
        {MHD_OPTION_NOTIFY_COMPLETED, pointer(&on_request_done), shared},
        {MHD_OPTION_UNESCAPE_CALLBACK, pointer(&unescape), nullptr},
    };
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ERROR_LOG;
    if (options.tls) {
        server.tls_ = std::make_unique<TlsPair>(std::move(*options.tls));
        shared->tls = true;
        flags |= MHD_USE_TLS;
        items.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, server.tls_->key.data()});
        items.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, server.tls_->certificate.data()});
    }
    items.push_back({MHD_OPTION_END, 0, nullptr});

    server.daemon_ = MHD_start_daemon(flags, options.port, nullptr, nullptr, &on_request, shared,
                                      MHD_OPTION_ARRAY, items.data(), MHD_OPTION_END);
    if (!server.daemon_) {
        const int why = errno;
        *error = "cannot listen on " + options.host + ":" + std::to_string(options.port) + " (" +
                 std::strerror(why) + ")";
        if (options.tls) error->append("; or the certificate and key were refused");
        return std::nullopt;
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(server.daemon_, MHD_DAEMON_INFO_BIND_PORT);
    server.port_ = info ? info->port : options.port;
    const MHD_DaemonInfo* listening =
        MHD_get_daemon_info(server.daemon_, MHD_DAEMON_INFO_LISTEN_FD);
    if (listening) {
        setsockopt(listening->listen_fd, IPPROTO_TCP, TCP_DEFER_ACCEPT, &kDeferAcceptSeconds,
                   sizeof kDeferAcceptSeconds);
    }
    shared->heads.start(kSweepEvery);
    return server;
}

std::string HttpServer::address() const {
    return std::string(tls_ ? "https://" : "http://") + host_ + ":" + std::to_string(port_);
}

HttpServer::HttpServer(HttpServer&& other) noexcept
    : daemon_(other.daemon_),
      port_(other.port_),
      host_(std::move(other.host_)),
      tls_(std::move(other.tls_)),
      shared_(std::move(other.shared_)) {
    other.daemon_ = nullptr;
}

HttpServer::~HttpServer() {
    stop();
}

void HttpServer::stop() {
    if (daemon_) MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
    if (shared_) {
        shared_->heads.stop();
        // Every request is answered by now: all their lines are written before stop returns.
        shared_->log.close();
    }
}

}  // namespace pollini
