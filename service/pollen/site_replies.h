// The site's side of the service on libmicrohttpd: a GET or HEAD of a path other than the API's is
// answered with the site's file (site_path.h names it, site_root.h opens it), in gzip's coding when
// the client takes it and it saves enough, with its entity tag (304 when If-None-Match names it)
// and "Cache-Control: no-cache", so that a browser or the site's service worker may keep it and
// asks each time whether it changed. Kept files are answered with responses prepared once
// (site_cache.h); a file too large to keep is sent from its file as it is.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "service/pollen/site_cache.h"
#include "service/pollen/site_root.h"

struct MHD_Connection;

namespace pollini {

class SiteReplies {
  public:
    static std::unique_ptr<SiteReplies> open(const std::filesystem::path& folder,
                                             std::string* error);

    struct Outcome {
        bool queued;  // the library took the reply
        unsigned status;
        std::size_t bytes;  // of the body sent (0 for HEAD and 304)
    };
    // Answers a GET or HEAD (`head`) of `path` (as the library decoded it).
    Outcome answer(MHD_Connection* connection, const char* path, bool head);

  private:
    explicit SiteReplies(SiteRoot root);
    SiteRoot root_;
    SiteCache cache_;
};

}  // namespace pollini
