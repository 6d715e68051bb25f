// The archive's rows read page by page.
#include "data/archive_pages.h"

#include <algorithm>

namespace data {

ArchivePages::ArchivePages(Database* db) : db_(db) {
    if (db_) size_ = static_cast<size_t>(std::max<std::int64_t>(0, db_->count_archive_rows()));
}

const ArchiveRow* ArchivePages::at(size_t index) {
    if (index >= size_) return nullptr;
    Page& p = page(index / kPageRows);
    const size_t within = index % kPageRows;
    return within < p.rows.size() ? &p.rows[within] : nullptr;
}

ArchivePages::Page& ArchivePages::page(size_t number) {
    ++clock_;
    for (auto& p : pages_)
        if (p.number == number) {
            p.used = clock_;
            return p;
        }
    std::vector<ArchiveRow> rows = read(number);
    ++pages_read_;
    if (pages_.size() < kKeptPages) {
        pages_.push_back(Page{number, std::move(rows), clock_});
        return pages_.back();
    }
    auto oldest = std::min_element(pages_.begin(), pages_.end(),
                                   [](const Page& a, const Page& b) { return a.used < b.used; });
    *oldest = Page{number, std::move(rows), clock_};
    return *oldest;
}

std::vector<ArchiveRow> ArchivePages::read(size_t number) {
    const auto limit = static_cast<std::int64_t>(kPageRows);
    // A whole neighbour gives the rowid to start from; a page read short (rows gone since the
    // count) does not, since its end is not where the next page begins.
    for (const auto& p : pages_) {
        if (p.rows.size() != kPageRows) continue;
        if (p.number + 1 == number) return db_->archive_rows_after(p.rows.back().rowid, limit);
        if (p.number == number + 1) return db_->archive_rows_before(p.rows.front().rowid, limit);
    }
    return db_->archive_rows_at(static_cast<std::int64_t>(number * kPageRows), limit);
}

}  // namespace data
