// The site's folder and its kept files: what opens below the folder (links within it, never out
// of it; no folder, device or pipe), and the cache that reads each file once, keeps gzip only
// where it saves, renews a file that changed and stays within its bounds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "service/pollen/site_cache.h"
#include "service/pollen/site_root.h"

namespace pollini {
namespace {

namespace fs = std::filesystem;

// Builds a real folder tree under /tmp for each test and removes it afterwards. One group of tests
// opens names through SiteRoot and reads what the returned descriptors hold. The other opens files
// itself and hands the descriptor and its stamp to a SiteCache, whose callbacks count the replies
// made and released; these counts, with files_read and kept_bytes, tell a kept copy from a fresh
// read. The site lies one level below top_, next to secret.txt, so that a name or link leading out
// of it has something to find.
class SiteFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/site-test-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        top_ = name;
        site_ = top_ / "site";
        fs::create_directories(site_ / "icons");
        write(site_ / "index.html", "<!doctype html>");
        write(site_ / "icons" / "icon.png", "png");
        write(top_ / "secret.txt", "outside");
        fs::create_symlink("index.html", site_ / "inner-link.html");
        // A relative target starts from the link's own folder, so this one leaves icons and comes
        // back without ever rising above the site.
        fs::create_symlink("../icons/icon.png", site_ / "icons" / "up-and-in.png");
        fs::create_symlink(top_ / "secret.txt", site_ / "absolute-out.txt");
        fs::create_symlink("../secret.txt", site_ / "relative-out.txt");
        fs::create_directory_symlink(top_, site_ / "folder-out");
        // /proc/self/root is a link that the kernel resolves by itself to the root of the process,
        // not by following a written path.
        fs::create_symlink("/proc/self/root/etc/hostname", site_ / "magic.txt");
        ASSERT_EQ(mkfifo((site_ / "fifo").c_str(), 0600), 0);
    }
    // remove_all deletes links without following them, so folder-out, which points back at top_,
    // does no harm.
    void TearDown() override { fs::remove_all(top_); }

    static void write(const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }

    // What the file opened as `name` holds, or nothing when it does not open.
    static std::optional<std::string> content(int fd) {
        // A negative descriptor means that the open was refused. Any other is closed here after a
        // single read of up to 256 bytes, which is plenty for the short texts of these files.
        if (fd < 0) return std::nullopt;
        std::string text(256, '\0');
        const ssize_t n = ::read(fd, text.data(), text.size());
        ::close(fd);
        // A failed read gives an empty text, which stays distinct from the nothing of a file that
        // did not open.
        text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return text;
    }

    fs::path top_, site_;
};

TEST_F(SiteFolder, OpensRegularFilesBelowTheFolderOnly) {
    std::string error;
    auto root = SiteRoot::open(site_, &error);
    ASSERT_TRUE(root) << error;
    struct Case {
        const char* name;
        std::optional<std::string> linked, unlinked;  // open_file, open_file_without_links
    };
    // The two columns differ only for the links that stay within the site: open_file follows them
    // and open_file_without_links does not.
    const Case cases[] = {
        {"index.html", "<!doctype html>", "<!doctype html>"},
        {"icons/icon.png", "png", "png"},
        {"inner-link.html", "<!doctype html>", std::nullopt},
        {"icons/up-and-in.png", "png", std::nullopt},
        {"absolute-out.txt", std::nullopt, std::nullopt},
        {"relative-out.txt", std::nullopt, std::nullopt},
        {"folder-out/secret.txt", std::nullopt, std::nullopt},
        {"magic.txt", std::nullopt, std::nullopt},
        {"../secret.txt", std::nullopt, std::nullopt},
        {"icons/../../secret.txt", std::nullopt, std::nullopt},
        {"icons", std::nullopt, std::nullopt},  // a folder
        {"fifo", std::nullopt, std::nullopt},   // never blocks, never read
        {"missing.js", std::nullopt, std::nullopt},
        {"/etc/hostname", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(content(root->open_file(c.name)), c.linked);
        EXPECT_EQ(content(root->open_file_without_links(c.name)), c.unlinked);
    }
}

TEST_F(SiteFolder, AMissingFolderOrAFileIsRefusedWithItsName) {
    // The second path exists but is a file, so existing is not enough for a site folder.
    for (const fs::path& folder : {top_ / "nowhere", top_ / "secret.txt"}) {
        SCOPED_TRACE(folder.string());
        std::string error;
        EXPECT_FALSE(SiteRoot::open(folder, &error));
        EXPECT_NE(error.find(folder.string()), std::string::npos) << error;
    }
}

// A cache whose "prepared responses" count what was made and released.
struct Counted {
    // The counters are declared before the cache and so outlive it, which keeps them valid if the
    // callbacks run while it is destroyed. Both callbacks hold this object's address, so it must
    // not be copied or moved.
    int made = 0, released = 0;
    SiteCache cache{[this](const SiteFile&, SiteFile::Form form) -> void* {
                        ++made;
                        // A prepared reply is just a heap copy of its form. It travels as void*,
                        // so the release callback must cast it back to this same type before
                        // deleting it.
                        return new SiteFile::Form(form);
                    },
                    [this](void* p) {
                        ++released;
                        delete static_cast<SiteFile::Form*>(p);
                    }};
};

// Goes through what the cache needs from a caller: open the file, take its stamp, ask by name. The
// stamp comes from the open descriptor and not from the path, so it describes the very file that
// would be read. The descriptor stays with the caller and is closed after the call.
std::shared_ptr<const SiteFile> kept(SiteCache& cache, const fs::path& file,
                                     const std::string& name) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    struct stat st {};
    ::fstat(fd, &st);
    auto got = cache.file(name, fd, FileStamp::of(st));
    ::close(fd);
    return got;
}

TEST_F(SiteFolder, KeepsEachFileOnceWithGzipWhereItSaves) {
    std::string text;
    // Only seven different lines, repeated, so gzip should get well below the quarter asked for
    // later.
    for (int i = 0; i < 500; ++i) text += "var line" + std::to_string(i % 7) + " = 1;\n";
    std::string noise(20000, '\0');
    // A fixed seed gives the same noise on every run, so whether gzip saves anything cannot vary.
    std::mt19937 random(7);
    for (char& c : noise) c = static_cast<char>(random());
    write(site_ / "glue.js", text);
    write(site_ / "noise.data", noise);

    Counted counted;
    auto glue = kept(counted.cache, site_ / "glue.js", "glue.js");
    ASSERT_TRUE(glue);
    EXPECT_EQ(glue->body, text);
    EXPECT_FALSE(glue->gzipped.empty());
    EXPECT_LT(glue->gzipped.size(), text.size() / 4);
    EXPECT_EQ(glue->type, "text/javascript; charset=utf-8");
    // The plain and gzipped bodies are different bytes, so each needs its own tag for a client to
    // revalidate the one it holds.
    EXPECT_NE(glue->etag, glue->gzip_etag);
    // The quotes belong to the tag itself, as HTTP writes it.
    EXPECT_EQ(glue->etag.front(), '"');
    EXPECT_EQ(glue->etag.back(), '"');
    for (const auto& prepared : glue->prepared) EXPECT_TRUE(prepared);

    auto random_bytes = kept(counted.cache, site_ / "noise.data", "noise.data");
    ASSERT_TRUE(random_bytes);
    EXPECT_TRUE(random_bytes->gzipped.empty());  // gzip would only grow it
    EXPECT_TRUE(random_bytes->prepared[SiteFile::Plain]);
    EXPECT_FALSE(random_bytes->prepared[SiteFile::Gzipped]);
    // Four for glue.js, filling every slot of prepared, and two for noise.data: its plain reply
    // and the 304 for it.
    EXPECT_EQ(counted.made, 4 + 2);

    // Asked again unchanged: the same copy, nothing read or made.
    EXPECT_EQ(kept(counted.cache, site_ / "glue.js", "glue.js"), glue);
    EXPECT_EQ(counted.cache.files_read(), 2u);
    EXPECT_EQ(counted.made, 6);
    // The noise counts once because it has no gzipped copy.
    EXPECT_EQ(counted.cache.kept_bytes(), text.size() + glue->gzipped.size() + noise.size());
}

TEST_F(SiteFolder, AFileThatChangedIsReadAfreshAndItsOldRepliesReleased) {
    write(site_ / "build-id.json", "{\"build\":\"one\"}");
    Counted counted;
    auto first = kept(counted.cache, site_ / "build-id.json", "build-id.json");
    ASSERT_TRUE(first);
    const std::string first_etag = first->etag;
    // Lets go of the test's own reference, so it cannot keep the old copy alive once the cache
    // replaces it. The tag was copied out above for the comparison.
    first.reset();

    // Same size, another content and modification time.
    write(site_ / "build-id.json", "{\"build\":\"two\"}");
    // Both writes could fall within one tick of the file system's clock, and the sizes are equal,
    // so the time is set clearly apart by hand.
    const auto later = fs::file_time_type::clock::now() + std::chrono::seconds(5);
    fs::last_write_time(site_ / "build-id.json", later);
    auto second = kept(counted.cache, site_ / "build-id.json", "build-id.json");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->body, "{\"build\":\"two\"}");
    EXPECT_NE(second->etag, first_etag);
    EXPECT_EQ(counted.cache.files_read(), 2u);
    EXPECT_EQ(counted.released, 2);  // the first copy's plain reply and its 304
    // The old copy's bytes are taken off again, and this short text has no gzipped copy to add.
    EXPECT_EQ(counted.cache.kept_bytes(), second->body.size());
}

TEST_F(SiteFolder, AFileOverTheBoundIsNotKeptNorRead) {
    const fs::path big = site_ / "big.data";
    { std::ofstream out(big, std::ios::binary); }
    fs::resize_file(big, kMostKeptFile + 1);  // sparse: nothing of it is written
    Counted counted;
    // One byte over the bound gives an empty pointer, which leaves the caller to serve the file in
    // some other way.
    EXPECT_FALSE(kept(counted.cache, big, "big.data"));
    EXPECT_EQ(counted.cache.files_read(), 0u);
    EXPECT_EQ(counted.made, 0);

    FileStamp a{1, 2, 100, 5}, b = a;
    // The two stamps now differ in this field alone, so the tag has to depend on it.
    b.modified_ns = 6;
    EXPECT_NE(stamp_etag(a), stamp_etag(b));
}

}  // namespace
}  // namespace pollini
