// The site's replies.
#include "service/pollen/site_replies.h"

#include <microhttpd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "service/pollen/http_coding.h"
#include "service/pollen/request_handler.h"
#include "service/pollen/site_path.h"

namespace pollini {

namespace {

constexpr const char* kCacheControl = "no-cache";
constexpr const char* kJsonType = "application/json; charset=utf-8";

// Shared by kept files and those sent from disk, so both carry the same set of headers. The type
// is copied to a string because a string_view need not end in a null byte, as the C library
// requires.
void add_file_headers(MHD_Response* response, std::string_view type, const std::string& etag,
                      bool vary, bool gzipped) {
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, std::string(type).c_str());
    MHD_add_response_header(response, MHD_HTTP_HEADER_ETAG, etag.c_str());
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, kCacheControl);
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    // Sent with the plain form too whenever a gzip form exists; otherwise a cache between could
    // hand one client's coding to another that cannot read it.
    if (vary) MHD_add_response_header(response, MHD_HTTP_HEADER_VARY, "Accept-Encoding");
    if (gzipped) MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_ENCODING, "gzip");
}

// SiteCache calls this once per form it keeps. The response is reused for many requests, so
// nothing that depends on a single request may go into it.
void* prepare_form(const SiteFile& file, SiteFile::Form form) {
    const bool gzipped = form == SiteFile::Gzipped || form == SiteFile::GzippedUnchanged;
    const bool unchanged = form == SiteFile::PlainUnchanged || form == SiteFile::GzippedUnchanged;
    const std::string& body = gzipped ? file.gzipped : file.body;
    // MHD_RESPMEM_PERSISTENT makes the library neither copy nor free the bytes: the response
    // points straight into the file's own string.
    MHD_Response* response =
        unchanged ? MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT)
                  : MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()),
                                                    MHD_RESPMEM_PERSISTENT);
    if (!response) return nullptr;
    // A 304 carries the headers its 200 would, but no body and so no coding of one.
    add_file_headers(response, file.type, gzipped ? file.gzip_etag : file.etag,
                     !file.gzipped.empty(), gzipped && !unchanged);
    return response;
}

// Gives up the cache's own reference. The library counts references, so a response still queued on
// a connection is destroyed only when that connection is done with it.
void release_form(void* response) {
    MHD_destroy_response(static_cast<MHD_Response*>(response));
}

// Null when the client did not send the header, so callers test the pointer before they parse it.
const char* header(MHD_Connection* connection, const char* name) {
    return MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
}

SiteReplies::Outcome not_found(MHD_Connection* connection) {
    // Made once: the service's own refusal, as the API gives for any other path.
    static const Reply reply = refusal_reply(Refusal::NoSuchResource);
    // The response is built for each call, but its bytes are those of the static reply, which
    // lasts as long as the program and so needs no copy.
    MHD_Response* response = MHD_create_response_from_buffer(
        reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_PERSISTENT);
    if (!response) return {false, reply.status, 0};
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, kJsonType);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    const bool queued = MHD_queue_response(connection, reply.status, response) == MHD_YES;
    // Queuing took a reference of its own, so this drops just the one from creation, whether or
    // not the queuing worked.
    MHD_destroy_response(response);
    return {queued, reply.status, reply.body.size()};
}

// A file too large to keep: sent from its file as it is (the response closes it).
SiteReplies::Outcome from_file(MHD_Connection* connection, int fd, const std::string& name,
                               const FileStamp& stamp, bool head) {
    // The tag comes from the stamp because the content is not read here; hashing a file this large
    // for each request would cost a full read.
    const std::string etag = stamp_etag(stamp);
    const char* wanted = header(connection, MHD_HTTP_HEADER_IF_NONE_MATCH);
    const bool unchanged = wanted && none_match_names(wanted, etag);
    MHD_Response* response;
    // This function owns fd from here on. A 304 has no use for it and closes it at once; otherwise
    // the response takes it over and closes it when destroyed, except when creating the response
    // fails and it must be closed by hand.
    if (unchanged) {
        ::close(fd);
        response = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
    } else {
        response = MHD_create_response_from_fd(static_cast<std::uint64_t>(stamp.size), fd);
        if (!response) ::close(fd);
    }
    if (!response) return {false, 500, 0};
    // No Vary and no coding: a file sent this way has a single form, whatever the client accepts.
    add_file_headers(response, content_type_of(name), etag, false, false);
    const unsigned status = unchanged ? MHD_HTTP_NOT_MODIFIED : MHD_HTTP_OK;
    const bool queued = MHD_queue_response(connection, status, response) == MHD_YES;
    MHD_destroy_response(response);
    const std::size_t bytes = unchanged || head ? 0 : static_cast<std::size_t>(stamp.size);
    return {queued, status, bytes};
}

}  // namespace

std::unique_ptr<SiteReplies> SiteReplies::open(const std::filesystem::path& folder,
                                               std::string* error) {
    auto root = SiteRoot::open(folder, error);
    if (!root) return nullptr;
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<SiteReplies>(new SiteReplies(std::move(*root)));
}

SiteReplies::SiteReplies(SiteRoot root)
    : root_(std::move(root)), cache_(prepare_form, release_form) {}

// Control runs from path to name, to open handle, to stamp, to kept file. A failure before the
// stamp ends in the same 404, so the client cannot tell a refused path from a missing file.
SiteReplies::Outcome SiteReplies::answer(MHD_Connection* connection, const char* path, bool head) {
    const auto name = site_file_of(path);
    if (!name) return not_found(connection);
    const int fd = root_.open_file(*name);
    if (fd < 0) return not_found(connection);
    struct stat st {};
    // Taken from the open handle, not the name, so the stamp describes the very file that is read
    // or sent even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return not_found(connection);
    }
    const FileStamp stamp = FileStamp::of(st);
    const std::shared_ptr<const SiteFile> file = cache_.file(*name, fd, stamp);
    // Null also covers a full cache or a failed read, not just a large file. The handle passes to
    // from_file, which closes it; on the other branch it is closed here, as the kept copy is
    // enough.
    if (!file) return from_file(connection, fd, *name, stamp, head);
    ::close(fd);

    const char* encodings = header(connection, MHD_HTTP_HEADER_ACCEPT_ENCODING);
    const bool gzipped = !file->gzipped.empty() && encodings && accepts_gzip(encodings);
    const char* wanted = header(connection, MHD_HTTP_HEADER_IF_NONE_MATCH);
    // Compared with the tag of the form about to be sent. A client that names the "-gz" tag but no
    // longer accepts gzip therefore gets a full 200 in plain form.
    const bool unchanged =
        wanted && none_match_names(wanted, gzipped ? file->gzip_etag : file->etag);
    const SiteFile::Form form =
        unchanged ? (gzipped ? SiteFile::GzippedUnchanged : SiteFile::PlainUnchanged)
                  : (gzipped ? SiteFile::Gzipped : SiteFile::Plain);
    // Not null for the chosen form: make gives up on the whole file if any form it needs cannot be
    // prepared.
    auto* response = static_cast<MHD_Response*>(file->prepared[form].get());
    const unsigned status = unchanged ? MHD_HTTP_NOT_MODIFIED : MHD_HTTP_OK;
    const bool queued = MHD_queue_response(connection, status, response) == MHD_YES;
    // For 10000 bytes that gzip to 3000, a GET in gzip counts 3000, while a HEAD or a 304 counts
    // 0.
    const std::size_t bytes =
        unchanged || head ? 0 : (gzipped ? file->gzipped.size() : file->body.size());
    return {queued, status, bytes};
}

}  // namespace pollini
