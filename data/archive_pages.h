// The rows of archivio read a page at a time, as a list that shows them asks for them: the count
// is read once, and a row's page is read the first time one of its rows is wanted. A few pages are
// kept (those read last); the page next to a kept one is read from its neighbour's rowid, so
// scrolling through a long archive reads each row once and never skips over the rows before it.
//
//     data::ArchivePages pages(db);
//     list->insert_rows(0, pages.size());
//     if (const data::ArchiveRow* row = pages.at(index)) ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/database.h"

namespace data {

class ArchivePages {
  public:
    static constexpr size_t kPageRows = 32;
    static constexpr size_t kKeptPages = 4;

    // `db` may be null: the archive is then empty.
    explicit ArchivePages(Database* db);

    // The rows archivio held when this was made.
    size_t size() const { return size_; }
    // The row at place index (from 0) in stored order; null past the end, or when the row could
    // not be read (the table changed behind the list's back).
    const ArchiveRow* at(size_t index);
    // Pages read from the database so far, for tests and benchmarks.
    size_t pages_read() const { return pages_read_; }

  private:
    struct Page {
        size_t number = 0;
        std::vector<ArchiveRow> rows;
        uint64_t used = 0;
    };
    Page& page(size_t number);
    std::vector<ArchiveRow> read(size_t number);

    Database* db_;
    size_t size_ = 0;
    std::vector<Page> pages_;
    uint64_t clock_ = 0;
    size_t pages_read_ = 0;
};

}  // namespace data
