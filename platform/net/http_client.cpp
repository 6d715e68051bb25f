// The HTTP client's transfers: one libcurl easy handle each, all in one multi handle driven by the
// event loop's descriptors and real-time deadlines.
#include "platform/net/http_client.h"

#include "platform/net/curl_library.h"
#include "platform/net/http_outcome.h"

#include <string_view>
#include <utility>

namespace platform {

// The map holds each Transfer through a unique_ptr, so its address stays fixed while libcurl keeps
// that raw pointer for its callbacks. The easy handle must therefore be cleaned up before the
// Transfer is freed.
struct HttpClient::Transfer {
    uint64_t id = 0;
    CURL* easy = nullptr;
    Completion done;
    std::string body;
    bool too_large = false;
    // The last head libcurl began ended with its blank line: a reply whose head was cut short
    // leaves it false, though libcurl may call such a transfer done.
    bool head_ended = false;
    std::optional<TimerId> idle;
    std::optional<TimerId> deadline;
    EventLoop::Hold hold;  // the driver waits for it
    HttpClient* client = nullptr;
};

// Static functions, since libcurl takes plain C function pointers; the client or the Transfer
// comes back through the user pointer set beside each one.
struct HttpClient::Callbacks {
    static int socket(CURL* easy, curl_socket_t fd, int what, void* self, void*) {
        auto* client = static_cast<HttpClient*>(self);
        Transfer* owner = nullptr;
        // Without an easy handle owner stays null, and watch_socket records transfer 0, which no
        // request has because ids start at 1.
        if (easy) client->curl_->easy_getinfo(easy, CURLINFO_PRIVATE, &owner);
        client->watch_socket(owner, fd, what);
        return 0;
    }
    static int timer(CURLM*, long timeout_ms, void* self) {
        static_cast<HttpClient*>(self)->set_timer(timeout_ms);
        return 0;
    }
    static size_t header(char* bytes, size_t size, size_t count, void* data) {
        auto* t = static_cast<Transfer*>(data);
        const size_t n = size * count;
        t->client->arm_idle(*t);
        // Each head (a 1xx, then the final one) begins with its status line and ends with a blank
        // line; libcurl hands over whole lines.
        const std::string_view line(bytes, n);
        // For "HTTP/1.1 100 Continue", a blank line, then "HTTP/1.1 200 OK" and a lost connection,
        // the flag goes false, true, false, so finish_done can tell that the final head never
        // ended.
        if (line.starts_with("HTTP/"))
            t->head_ended = false;
        else if (line == "\r\n" || line == "\n")
            t->head_ended = true;
        return n;
    }
    static size_t body(char* bytes, size_t size, size_t count, void* data) {
        auto* t = static_cast<Transfer*>(data);
        const size_t n = size * count;
        t->client->arm_idle(*t);
        // A reply need not declare its length, so what arrives is counted. With a limit of 1048576
        // and 1048000 bytes held, 576 more still fit and 577 abort.
        if (t->body.size() + n > t->client->limits_.max_body_bytes) {
            // libcurl reports the abort as a mere write error; this flag lets finish_done name the
            // limit instead.
            t->too_large = true;
            return 0;  // aborts the transfer
        }
        t->body.append(bytes, n);
        return n;
    }
};

HttpClient::HttpClient(EventLoop& loop, HttpLimits limits)
    : loop_(loop), limits_(limits), self_(std::make_shared<HttpClient*>(this)) {}

// A failure leaves multi_ null, so the next get() tries again.
bool HttpClient::ready() {
    // libcurl is loaded with the first request: most launches send none.
    if (multi_) return true;
    if (!curl_) curl_ = curl_library();
    if (!curl_) return false;
    multi_ = curl_->multi_init();
    if (!multi_) return false;
    curl_->multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &Callbacks::socket);
    curl_->multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_->multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &Callbacks::timer);
    curl_->multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
    return true;
}

HttpClient::~HttpClient() {
    self_.reset();  // handles see the client gone from here on
    for (auto& [id, t] : transfers_) {
        disarm(*t);
        curl_->multi_remove_handle(multi_, t->easy);
        curl_->easy_cleanup(t->easy);
    }
    transfers_.clear();
    if (multi_) curl_->multi_cleanup(multi_);
    // Swept up last: libcurl may still call watch_socket and set_timer while its handles are being
    // closed, so sockets_ and timer_ must stay usable until then.
    for (auto& [fd, socket] : sockets_) loop_.unwatch(socket.watch);
    if (timer_) loop_.cancel(*timer_);
}

// The transfer enters the map before anything can fail, so a request that never started ends
// through finish() by its id, as a started one does.
HttpRequest HttpClient::get(const std::string& url, Completion done) {
    const uint64_t id = next_id_++;
    ++started_;
    auto t = std::make_unique<Transfer>();
    t->id = id;
    t->done = std::move(done);
    t->hold = loop_.hold();
    t->client = this;
    t->easy = ready() ? curl_->easy_init() : nullptr;
    Transfer* raw = t.get();
    transfers_[id] = std::move(t);

    CURL* e = raw->easy;
    bool ok = e != nullptr;
    if (ok) {
        curl_->easy_setopt(e, CURLOPT_URL, url.c_str());
        curl_->easy_setopt(e, CURLOPT_HTTPGET, 1L);
        // Keeps libcurl from using signals for its time-outs, which would act on the whole
        // process.
        curl_->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // easy_setopt is variadic and converts nothing: each number must be passed in the exact
        // type its option reads, hence the casts.
        curl_->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                           static_cast<long>(limits_.connect_timeout_ms));
        // Refuses a declared length over the limit early; Callbacks::body counts the bytes that
        // really come.
        curl_->easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                           static_cast<curl_off_t>(limits_.max_body_bytes));
        curl_->easy_setopt(e, CURLOPT_HEADERFUNCTION, &Callbacks::header);
        curl_->easy_setopt(e, CURLOPT_HEADERDATA, raw);
        curl_->easy_setopt(e, CURLOPT_WRITEFUNCTION, &Callbacks::body);
        curl_->easy_setopt(e, CURLOPT_WRITEDATA, raw);
        // The way back from an easy handle to its Transfer, for the socket callback and
        // finish_done.
        curl_->easy_setopt(e, CURLOPT_PRIVATE, raw);
        ok = curl_->multi_add_handle(multi_, e) == CURLM_OK;
    }
    if (ok) {
        arm_idle(*raw);
        arm_deadline(*raw);
    } else {
        // Fails later, on the loop, like any other failure.
        const HttpResponse failed =
            Error(curl_ ? "the request could not be started" : "libcurl cannot be loaded");
        std::weak_ptr<HttpClient*> alive = self_;
        // Holds the client weakly and the transfer by id: either may be gone when the loop runs
        // this, and then nothing happens.
        loop_.post([alive, id, failed] {
            if (auto c = alive.lock()) (*c)->finish(id, failed);
        });
    }
    return HttpRequest(self_, id);
}

// The completion is destroyed with the transfer and never called. An id that already finished, or
// a handle's 0, is ignored.
void HttpClient::cancel(uint64_t id) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    auto t = std::move(it->second);
    transfers_.erase(it);
    disarm(*t);
    if (t->easy) {
        curl_->multi_remove_handle(multi_, t->easy);
        curl_->easy_cleanup(t->easy);
    }
}

// Keeps one loop watch per descriptor, as libcurl asks. On CURL_POLL_REMOVE the watch must go at
// once, since a closed descriptor's number can be reused for another socket.
void HttpClient::watch_socket(Transfer* owner, int fd, int what) {
    auto it = sockets_.find(fd);
    if (what == CURL_POLL_REMOVE) {
        if (it != sockets_.end()) {
            loop_.unwatch(it->second.watch);
            sockets_.erase(it);
        }
        return;
    }
    unsigned events = 0;
    if (what == CURL_POLL_IN || what == CURL_POLL_INOUT) events |= IoReadable;
    if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT) events |= IoWritable;
    const uint64_t transfer = owner ? owner->id : 0;
    // A kept connection can pass to another request, so the owner is renewed along with the
    // events; the watch's closure looks it up by fd each time for the same reason.
    if (it != sockets_.end()) {
        loop_.change_watch(it->second.watch, events);
        it->second.transfer = transfer;
        return;
    }
    WatchId watch = loop_.watch(fd, events, [this, fd](unsigned ready) {
        // Bytes arriving, even less than a header line, are something: the idle time-out restarts.
        if (ready & IoReadable) {
            auto s = sockets_.find(fd);
            if (s != sockets_.end()) {
                auto t = transfers_.find(s->second.transfer);
                if (t != transfers_.end()) arm_idle(*t->second);
            }
        }
        int flags = 0;
        if (ready & IoReadable) flags |= CURL_CSELECT_IN;
        if (ready & IoWritable) flags |= CURL_CSELECT_OUT;
        if (ready & IoError) flags |= CURL_CSELECT_ERR;
        // Must stay last: a completion run from here may destroy the client.
        drive(fd, flags);
    });
    sockets_[fd] = Socket{watch, transfer};
}

// The multi handle has a single timer, so each call replaces the one before. A negative time-out
// only removes it, while 0 means as soon as the loop comes round.
void HttpClient::set_timer(long timeout_ms) {
    if (timer_) loop_.cancel(*timer_);
    timer_.reset();
    if (timeout_ms < 0) return;
    // libcurl must not be driven from inside its own callback: the deadline runs on the loop.
    timer_ = loop_.after_real(timeout_ms, [this] {
        // Cleared before driving, because libcurl may set a new timer during the call, and
        // clearing afterwards would lose track of it.
        timer_.reset();
        drive(CURL_SOCKET_TIMEOUT, 0);
    });
}

// Both ways into libcurl meet here: a ready socket with its CURL_CSELECT flags, or
// CURL_SOCKET_TIMEOUT when the timer fires. Transfers that ended are only queued as messages, so
// they are collected after each call.
void HttpClient::drive(int fd, int flags) {
    int running = 0;
    curl_->multi_socket_action(multi_, fd, flags, &running);
    finish_done();
}

// Replaces the running idle timer: with 30000 ms, a byte at 29 s moves the end to 59 s.
void HttpClient::arm_idle(Transfer& t) {
    if (t.idle) loop_.cancel(*t.idle);
    const uint64_t id = t.id;
    t.idle = loop_.after_real(limits_.idle_timeout_ms, [this, id] {
        auto it = transfers_.find(id);
        if (it == transfers_.end()) return;
        // This timer has fired, so its id is dropped before finish() reaches disarm(), which would
        // cancel it.
        it->second->idle.reset();
        finish(id, Error(nothing_arrived(limits_.idle_timeout_ms)));
    });
}

void HttpClient::arm_deadline(Transfer& t) {
    // However the bytes trickle in, a whole reply takes no longer than this from the start.
    const uint64_t id = t.id;
    // Set once and never moved: with the default limits, bytes every 20 s keep the idle timer
    // quiet, yet the request ends at 60 s.
    t.deadline = loop_.after_real(limits_.total_timeout_ms, [this, id] {
        auto it = transfers_.find(id);
        if (it == transfers_.end()) return;
        it->second->deadline.reset();
        finish(id, Error(no_whole_reply(limits_.total_timeout_ms)));
    });
}

void HttpClient::disarm(Transfer& t) {
    if (t.idle) loop_.cancel(*t.idle);
    if (t.deadline) loop_.cancel(*t.deadline);
    t.idle.reset();
    t.deadline.reset();
}

void HttpClient::finish_done() {
    // Collect what libcurl finished first; completions run once libcurl is left alone.
    std::vector<std::pair<uint64_t, HttpResponse>> done;
    int left = 0;
    // finish() removes and frees easy handles, which would invalidate libcurl's messages, so the
    // queue is emptied before any transfer is finished.
    while (CURLMsg* m = curl_->multi_info_read(multi_, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_->easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &t);
        if (!t) continue;
        const CURLcode code = m->data.result;
        const auto response = [&]() -> HttpResponse {
            // CURLE_OK alone does not prove a whole reply, so the head, status and length are
            // checked too. A declared length of -1 means none was named.
            if (code == CURLE_OK) {
                long status = 0;
                curl_off_t declared = -1;
                curl_->easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
                curl_->easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
                if (auto why = cut_short(t->head_ended, status, static_cast<int64_t>(declared),
                                         t->body.size()))
                    return Error(*why);
                return HttpReply{status, std::move(t->body)};
            }
            // The limit shows in two ways: too_large when the counted bytes passed it,
            // CURLE_FILESIZE_EXCEEDED when libcurl itself stopped.
            if (t->too_large || code == CURLE_FILESIZE_EXCEEDED)
                return Error(body_over(limits_.max_body_bytes));
            return Error(curl_->easy_strerror(code));
        };
        done.emplace_back(t->id, response());
    }
    // An earlier completion may cancel a later request in this list; finish() then finds no such
    // id and skips it.
    for (auto& [id, r] : done) {
        std::weak_ptr<HttpClient*> alive = self_;
        finish(id, r);
        if (alive.expired()) return;  // a completion closed the client
    }
}

// Everything of the transfer is taken down before the completion runs, and no member is touched
// after it. The completion may thus start or cancel requests, or destroy the client.
void HttpClient::finish(uint64_t id, const HttpResponse& response) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;  // cancelled meanwhile
    auto t = std::move(it->second);
    transfers_.erase(it);
    disarm(*t);
    if (t->easy) {
        curl_->multi_remove_handle(multi_, t->easy);
        curl_->easy_cleanup(t->easy);
    }
    t->hold.release();
    auto done = std::move(t->done);
    t.reset();
    if (done) done(response);
}

}  // namespace platform
