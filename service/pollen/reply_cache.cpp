/*
 * Answers requests from replies built beforehand or on first use. The constructor fills the
 * refusal table, then reply() lets decide() pick a refusal or a region's report slot and fills
 * that slot if it is empty. A change of date empties the report slots, while the refusals stay
 * until destruction.
 */
#include "service/pollen/reply_cache.h"

#include "service/pollen/weekly_report.h"

namespace pollini {

ReplyCache::ReplyCache(const AcceptedKeys& keys, Prepare prepare, Release release)
    : keys_(keys), prepare_(std::move(prepare)), release_(std::move(release)) {
    for (std::size_t i = 0; i < refusals_.size(); ++i) {
        refusals_[i].reply = refusal_reply(static_cast<Refusal>(i));
        if (prepare_) refusals_[i].prepared = prepare_(refusals_[i].reply);
    }
}

ReplyCache::~ReplyCache() {
    release_reports();
    if (release_)
        for (auto& r : refusals_)
            if (r.prepared) release_(r.prepared);
}

void ReplyCache::release_reports() {
    for (auto& r : reports_) {
        if (r && r->prepared && release_) release_(r->prepared);
        r.reset();
    }
}

ReplyCache::Entry ReplyCache::reply(const Request& request, Date today) {
    const Decision d = decide(request, keys_);
    if (!d.region) return entry(refusals_[static_cast<std::size_t>(d.refusal)]);
    // An empty reports_date_ differs from today too, so the first call passes here. Clearing the
    // slots ends the replies that earlier report entries point to.
    if (reports_date_ != today) {
        // Another day: what was made for the one before is answered no more.
        release_reports();
        reports_date_ = today;
    }
    auto& slot = reports_[*d.region];
    if (!slot) {
        slot = Prepared{Reply{200, report_json(weekly_report(*d.region, today))}, nullptr};
        if (prepare_) slot->prepared = prepare_(slot->reply);
        ++reports_made_;
    }
    return entry(*slot);
}

}  // namespace pollini
