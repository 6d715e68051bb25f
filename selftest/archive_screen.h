// The test archive `archivio`: every stored self-assessment result, oldest first, one row each with
// its date, its zone text and the zone's icon, over the generic background. Reached from the
// new-reminder screen; its back button leads to the therapy list. It writes nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "appkit/app_screen.h"
#include "data/archive_pages.h"
#include "platform/widget/list_view.h"

namespace selftest {

// The icon of a zone text, by exact comparison; nothing for any other text.
std::optional<std::string> zone_icon(const std::string& zona);

class ArchiveScreen final : public appkit::AppScreen {
  public:
    explicit ArchiveScreen(appkit::AppContext& ctx) : appkit::AppScreen(ctx) {}
    void build(platform::Group& view) override;

  private:
    void render(platform::ListRow& row, size_t index);

    // Read a page at a time as rows come into the list's window.
    std::optional<data::ArchivePages> rows_;
    std::shared_ptr<platform::ListView> list_;
};

}  // namespace selftest
