// The HTTP client of the web build: the browser's fetch (platform/net/web_fetch.js; under Node,
// Node's own fetch in a worker), with the deadlines, the body limit and the outcomes of the
// libcurl client. A request's events (its head, the parts of its body, its end, a failure) are
// queued on the JS side, which writes a byte into a pipe of this client's: the loop watches the
// pipe as it watches a socket, and the events are taken in on the event thread.
//
// fetch does not tell a connection made from a head still awaited: the connect time-out runs until
// the head arrives (a server that takes a connection and says nothing fails after the connect
// time-out rather than the idle one).
#include <fcntl.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "platform/net/http_client.h"
#include "platform/net/http_outcome.h"

extern "C" {
void respirello_fetch_open(int channel);
void respirello_fetch_close(int channel);
int respirello_fetch_start(int channel, const char* url);
void respirello_fetch_abort(int key);
int respirello_fetch_next(int channel, int32_t* meta, char* buf, int cap);
}

namespace platform {

namespace {

enum Kind { Head = 1, Data = 2, End = 3, Fail = 4 };
enum Reason { Refused = 1, HeadCut = 2, BodyCut = 3, Other = 4, NoHost = 5 };

// The largest part of a body taken in one event.
constexpr int kPartBytes = 64 * 1024;

}  // namespace

struct HttpClient::Transfer {
    uint64_t id = 0;
    int key = 0;  // the JS side's
    Completion done;
    std::string body;
    bool head_ended = false;
    long status = 0;
    int64_t declared = -1;
    std::optional<TimerId> connect;
    std::optional<TimerId> idle;
    std::optional<TimerId> deadline;
    EventLoop::Hold hold;
};

namespace {

// What a failed fetch says, by its reason, in the libcurl client's words where it has them.
std::string failure(int reason, int64_t declared, size_t received, std::string text) {
    switch (reason) {
        case Refused:
            return "Couldn't connect to server";
        case NoHost:
            return "Couldn't resolve host name";
        case HeadCut:
            return "the reply ended inside its head";
        case BodyCut:
            if (declared >= 0) return *cut_short(true, 200, declared, received);
            return "the reply was cut short inside its body";
        default:
            return text;
    }
}

}  // namespace

HttpClient::HttpClient(EventLoop& loop, HttpLimits limits)
    : loop_(loop), limits_(limits), self_(std::make_shared<HttpClient*>(this)) {}

bool HttpClient::ready() {
    // One pipe for the client, made with its first request: its read end is watched, the JS side
    // writes into the other, which names the client's channel there. It is the one entry of
    // sockets_, whose transfer field holds that write end.
    if (!sockets_.empty()) return true;
    int fds[2];
    if (pipe(fds) != 0) return false;
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    const int read_end = fds[0], write_end = fds[1];
    respirello_fetch_open(write_end);
    const WatchId watch = loop_.watch(read_end, IoReadable, [this, read_end, write_end](unsigned) {
        char bytes[256];
        while (::read(read_end, bytes, sizeof bytes) > 0) {
        }
        take_events(write_end);
    });
    sockets_[read_end] = Socket{watch, static_cast<uint64_t>(write_end)};
    return true;
}

HttpClient::~HttpClient() {
    self_.reset();
    for (auto& [id, t] : transfers_) {
        disarm(*t);
        respirello_fetch_abort(t->key);
    }
    transfers_.clear();
    for (auto& [fd, socket] : sockets_) {
        loop_.unwatch(socket.watch);
        respirello_fetch_close(static_cast<int>(socket.transfer));
        ::close(fd);
        ::close(static_cast<int>(socket.transfer));
    }
}

HttpRequest HttpClient::get(const std::string& url, Completion done) {
    const uint64_t id = next_id_++;
    ++started_;
    auto t = std::make_unique<Transfer>();
    t->id = id;
    t->done = std::move(done);
    t->hold = loop_.hold();
    Transfer* raw = t.get();
    transfers_[id] = std::move(t);
    if (ready()) {
        const int channel = static_cast<int>(sockets_.begin()->second.transfer);
        raw->key = respirello_fetch_start(channel, url.c_str());
        arm_idle(*raw);
        arm_deadline(*raw);
        raw->connect = loop_.after_real(limits_.connect_timeout_ms, [this, id] {
            auto it = transfers_.find(id);
            if (it == transfers_.end()) return;
            it->second->connect.reset();
            finish(id, Error("no connection within " + std::to_string(limits_.connect_timeout_ms) +
                             " ms"));
        });
    } else {
        const HttpResponse failed = Error("the request could not be started");
        std::weak_ptr<HttpClient*> alive = self_;
        loop_.post([alive, id, failed] {
            if (auto c = alive.lock()) (*c)->finish(id, failed);
        });
    }
    return HttpRequest(self_, id);
}

void HttpClient::cancel(uint64_t id) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    auto t = std::move(it->second);
    transfers_.erase(it);
    disarm(*t);
    if (t->key) respirello_fetch_abort(t->key);
}

void HttpClient::take_events(int channel) {
    int32_t meta[4];
    std::vector<char> buf(kPartBytes);
    std::weak_ptr<HttpClient*> alive = self_;
    while (respirello_fetch_next(channel, meta, buf.data(), kPartBytes)) {
        const int key = meta[0], kind = meta[1], a = meta[2], b = meta[3];
        Transfer* t = nullptr;
        for (auto& [id, candidate] : transfers_)
            if (candidate->key == key) t = candidate.get();
        if (!t) continue;  // cancelled meanwhile
        const uint64_t id = t->id;
        switch (kind) {
            case Head:
                arm_idle(*t);
                if (t->connect) loop_.cancel(*t->connect);
                t->connect.reset();
                t->status = a;
                t->declared = b;
                t->head_ended = true;
                if (b >= 0 && static_cast<size_t>(b) > limits_.max_body_bytes) {
                    respirello_fetch_abort(key);
                    finish(id, Error(body_over(limits_.max_body_bytes)));
                }
                break;
            case Data:
                arm_idle(*t);
                if (t->body.size() + static_cast<size_t>(b) > limits_.max_body_bytes) {
                    respirello_fetch_abort(key);
                    finish(id, Error(body_over(limits_.max_body_bytes)));
                    break;
                }
                t->body.append(buf.data(), static_cast<size_t>(b));
                break;
            case End:
                if (auto why = cut_short(t->head_ended, t->status, t->declared, t->body.size()))
                    finish(id, Error(*why));
                else
                    finish(id, HttpReply{t->status, std::move(t->body)});
                break;
            default:
                finish(id, Error(failure(a, t->declared, t->body.size(),
                                         std::string(buf.data(), static_cast<size_t>(b)))));
                break;
        }
        if (alive.expired()) return;  // a completion closed the client
    }
}

void HttpClient::arm_idle(Transfer& t) {
    if (t.idle) loop_.cancel(*t.idle);
    const uint64_t id = t.id;
    t.idle = loop_.after_real(limits_.idle_timeout_ms, [this, id] {
        auto it = transfers_.find(id);
        if (it == transfers_.end()) return;
        it->second->idle.reset();
        finish(id, Error(nothing_arrived(limits_.idle_timeout_ms)));
    });
}

void HttpClient::arm_deadline(Transfer& t) {
    const uint64_t id = t.id;
    t.deadline = loop_.after_real(limits_.total_timeout_ms, [this, id] {
        auto it = transfers_.find(id);
        if (it == transfers_.end()) return;
        it->second->deadline.reset();
        finish(id, Error(no_whole_reply(limits_.total_timeout_ms)));
    });
}

void HttpClient::disarm(Transfer& t) {
    for (auto* timer : {&t.connect, &t.idle, &t.deadline}) {
        if (*timer) loop_.cancel(**timer);
        timer->reset();
    }
}

void HttpClient::finish(uint64_t id, const HttpResponse& response) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    auto t = std::move(it->second);
    transfers_.erase(it);
    disarm(*t);
    // A failure of our own (a time-out, the limit) ends the fetch too; an ended one is no more.
    if (t->key) respirello_fetch_abort(t->key);
    t->hold.release();
    auto done = std::move(t->done);
    t.reset();
    if (done) done(response);
}

}  // namespace platform
