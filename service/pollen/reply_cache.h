// The service's replies, prepared once and kept: each refusal from the start, and each region's
// weekly report for a date the first time it is asked for on that date. A request is first judged
// by what decides its answer (the path, the method, a body, the key's validity, the report type,
// the region), so a refused key or another region never meets a report made for someone else; a
// report is kept under its region and date, and the reports of a date go when a later date is
// asked for (the day ended), so none is answered past its day. Each reply also carries what the
// HTTP side prepared from it (a response it queues as it is), made once and released with it.
// One cache serves one thread: the service keeps one for each of its threads.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "service/pollen/accepted_keys.h"
#include "service/pollen/civil_date.h"
#include "service/pollen/regions.h"
#include "service/pollen/request_handler.h"

namespace pollini {

class ReplyCache {
  public:
    // What the HTTP side makes of a reply once (its prepared response), and how it lets it go.
    using Prepare = std::function<void*(const Reply&)>;
    using Release = std::function<void(void*)>;

    ReplyCache(const AcceptedKeys& keys, Prepare prepare, Release release);
    ~ReplyCache();
    ReplyCache(const ReplyCache&) = delete;
    ReplyCache& operator=(const ReplyCache&) = delete;

    struct Entry {
        const Reply* reply;
        void* prepared;
    };
    // The answer to the request on `today`; the same as answer(request, keys, today).
    Entry reply(const Request& request, Date today);

    // Reports made so far (a new one for each region and date first asked for).
    std::size_t reports_made() const { return reports_made_; }

  private:
    struct Prepared {
        Reply reply;
        void* prepared = nullptr;
    };
    Entry entry(Prepared& p) { return {&p.reply, p.prepared}; }
    void release_reports();

    const AcceptedKeys& keys_;
    Prepare prepare_;
    Release release_;
    std::array<Prepared, static_cast<std::size_t>(Refusal::Count)> refusals_;
    std::optional<Date> reports_date_;
    std::array<std::optional<Prepared>, kRegionCount> reports_;
    std::size_t reports_made_ = 0;
};

}  // namespace pollini
