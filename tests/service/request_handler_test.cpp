// The service's answers without HTTP: statuses and error texts of refused requests, the reply of a
// good one, the keys file, and the access line that never holds the key.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "service/pollen/accepted_keys.h"
#include "service/pollen/request_handler.h"
#include "service/pollen/taxa.h"

namespace pollini {
namespace {

// Calls answer, AcceptedKeys::load and access_line directly, with no server running. The Answer
// tests pass a hand-built request, a key set and a fixed date to answer, then parse the reply body
// as JSON. The KeysFile tests write files in the temporary folder, load them, and compare the key
// count or the error text. The AccessLine tests build log lines from fixed times, so the text can
// be compared exactly. This key is shared by all of these, and several refused keys are small
// variations of it.
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

// Only for valid dates: the parse result is dereferenced without a check.
Date day(const char* text) {
    return *parse_date(text);
}

TEST(Answer, RefusalsAndTheirStatuses) {
    AcceptedKeys keys = AcceptedKeys::of({kKey});
    struct Case {
        const char* what;
        Request request;
        unsigned status;
        const char* error;
    };
    // The request fields run method, path, loc, key, t, then a body flag that is left out when
    // false. Rows with more than one fault fix which refusal wins: a POST with a body is 405, not
    // 400, and an empty method is 400 although its path and key would be refused too. An absent
    // loc is 400 but an empty one is 404, while an absent and an empty key get the same 403.
    const Case cases[] = {
        {"no key", {"GET", kServicePath, "LOM", std::nullopt, "wpt,r"}, 403, "missing service key"},
        {"empty key", {"GET", kServicePath, "LOM", "", "wpt,r"}, 403, "missing service key"},
        {"wrong key",
         {"GET", kServicePath, "LOM", "0123456789abcdef0123456789abcdee", "wpt,r"},
         403,
         "service key not accepted"},
        {"key with more after it",
         {"GET", kServicePath, "LOM", "0123456789abcdef0123456789abcdef0", "wpt,r"},
         403,
         "service key not accepted"},
        {"upper-case key",
         {"GET", kServicePath, "LOM", "0123456789ABCDEF0123456789ABCDEF", "wpt,r"},
         403,
         "service key not accepted"},
        {"no t", {"GET", kServicePath, "LOM", kKey, std::nullopt}, 400, "unsupported report type"},
        {"another t", {"GET", kServicePath, "LOM", kKey, "wpt"}, 400, "unsupported report type"},
        {"no loc", {"GET", kServicePath, std::nullopt, kKey, "wpt,r"}, 400, "missing region code"},
        {"empty loc", {"GET", kServicePath, "", kKey, "wpt,r"}, 404, "unknown region code"},
        {"unknown loc", {"GET", kServicePath, "XYZ", kKey, "wpt,r"}, 404, "unknown region code"},
        {"lower-case loc", {"GET", kServicePath, "lom", kKey, "wpt,r"}, 404, "unknown region code"},
        {"another path",
         {"GET", "/floravento/service/", "LOM", kKey, "wpt,r"},
         404,
         "no such resource"},
        {"POST", {"POST", kServicePath, "LOM", kKey, "wpt,r"}, 405, "only GET is served"},
        {"POST with a body",
         {"POST", kServicePath, "LOM", kKey, "wpt,r", true},
         405,
         "only GET is served"},
        {"GET with a body",
         {"GET", kServicePath, "LOM", kKey, "wpt,r", true},
         400,
         "a GET carries no body"},
        {"binary method",
         {"\x16\x03", kServicePath, "LOM", kKey, "wpt,r"},
         400,
         "malformed request"},
        {"method with a space",
         {"GET X", kServicePath, "LOM", kKey, "wpt,r"},
         400,
         "malformed request"},
        {"empty method",
         {"", "/", std::nullopt, std::nullopt, std::nullopt},
         400,
         "malformed request"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reply reply = answer(c.request, keys, day("2026-05-20"));
        EXPECT_EQ(reply.status, c.status);
        // The last argument turns exceptions off, so a malformed body becomes a discarded value
        // that fails the is_object check and is printed. That check must stop the test, since
        // looking up "success" in a number or an array would throw.
        auto body = nlohmann::json::parse(reply.body, nullptr, false);
        ASSERT_TRUE(body.is_object()) << reply.body;
        EXPECT_EQ(body["success"], false);
        EXPECT_EQ(body["error"], c.error);
        // The refused key with one character more contains kKey as well, so echoing that one back
        // would also be caught here.
        EXPECT_EQ(reply.body.find(kKey), std::string::npos);
    }
}

TEST(Answer, GoodRequestGivesTheWeeklyReport) {
    // The request's key is listed second, so comparing with the first key alone would not pass.
    AcceptedKeys keys = AcceptedKeys::of({"ffffffffffffffffffffffffffffffff", kKey});
    Reply reply = answer({"GET", kServicePath, "VDA", kKey, "wpt,r"}, keys, day("2026-05-20"));
    ASSERT_EQ(reply.status, 200u);
    auto body = nlohmann::json::parse(reply.body, nullptr, false);
    ASSERT_TRUE(body.is_object());
    EXPECT_EQ(body["success"], true);
    const auto& data = body["data"];
    // 2026-05-20 is a Wednesday, and the report carries the Monday of its week.
    EXPECT_EQ(data["week"], "2026-05-18");
    EXPECT_EQ(data["locality"], "Valle d'Aosta");
    for (const char* week : {"previous_week", "current_week"}) {
        ASSERT_EQ(data[week]["values"].size(), kTaxonCount) << week;
        ASSERT_EQ(data[week]["levels"].size(), kTaxonCount) << week;
        for (std::size_t t = 0; t < kTaxonCount; ++t) {
            double value = data[week]["values"][t];
            EXPECT_GE(value, 0.0);
            // level_of takes whole tenths, so the JSON number is scaled back by ten. It is rounded
            // because a product a hair under 6 would truncate to 5, which for betulla is level 0
            // instead of 1.
            EXPECT_EQ(data[week]["levels"][t],
                      level_of(t, static_cast<int>(std::lround(value * 10))));
        }
    }
    ASSERT_EQ(data["current_week"]["trend"].size(), kTaxonCount);
    // The trend compares the two weeks, so it is given once, with the current one.
    EXPECT_FALSE(data["previous_week"].contains("trend"));
}

// Replaces a file of that name if there is one. The stream is a temporary, so it is flushed and
// closed by the end of its statement, before the caller loads the path. Removing the file is left
// to the caller.
std::filesystem::path write_file(const std::string& name, const std::string& content) {
    auto path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path) << content;
    return path;
}

TEST(KeysFile, CommentsBlankLinesAndSpacesAround) {
    // The first key has two spaces before it, and two spaces and a carriage return after it, so
    // trimming has to cover the \r of Windows line ends too. The size of 2 below shows that
    // neither the comment nor the blank line counted as a key.
    auto path = write_file("pollini-keys-good.txt", std::string("# the app's key\n\n  ") + kKey +
                                                        "  \r\nffffffffffffffffffffffffffffffff\n");
    std::string error;
    auto keys = AcceptedKeys::load(path, &error);
    ASSERT_TRUE(keys) << error;
    EXPECT_EQ(keys->size(), 2u);
    EXPECT_TRUE(keys->accepts(kKey));
    EXPECT_TRUE(keys->accepts("ffffffffffffffffffffffffffffffff"));
    EXPECT_FALSE(keys->accepts("# the app's key"));
    EXPECT_FALSE(keys->accepts(""));
    std::filesystem::remove(path);
}

TEST(KeysFile, RefusedFilesNameTheLineNotItsContent) {
    struct Case {
        const char* what;
        std::string content;
        std::string error_part;
    };
    const Case cases[] = {
        {"not hex", std::string(kKey) + "\nsecret-but-not-a-key-0000000000\n", ":2: not a key"},
        {"upper case", "0123456789ABCDEF0123456789ABCDEF\n", ":1: not a key"},
        {"short", "0123456789abcdef\n", ":1: not a key"},
        {"only comments", "# none yet\n\n", "holds no key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto path = write_file("pollini-keys-bad.txt", c.content);
        std::string error;
        EXPECT_FALSE(AcceptedKeys::load(path, &error));
        EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
        // "secret" stands in the first row and "0123456789" in the first three, so these two
        // searches cover every refused line, and also the good key that precedes one of them.
        EXPECT_EQ(error.find("secret"), std::string::npos) << error;
        EXPECT_EQ(error.find("0123456789"), std::string::npos) << error;
        std::filesystem::remove(path);
    }
    std::string error;
    EXPECT_FALSE(AcceptedKeys::load("/nonexistent/pollini_keys.txt", &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

// What is not a small regular file is refused before it is read: a device that never ends, a
// pipe that nobody writes, a folder, a file past the limit (a sparse one of gigabytes costs
// nothing to make), while a file of exactly the limit is read.
TEST(KeysFile, OnlyARegularFileWithinTheLimitIsRead) {
    // The process id keeps runs at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() /
               ("pollini-keys-kinds-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Nothing here opens the pipe for writing, so a plain blocking open for reading would hang the
    // test instead of failing it.
    auto fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Each of these files begins with a good key, so its size is the only reason to refuse it.
    auto sized = [&](const char* name, std::uintmax_t size) {
        auto path = dir / name;
        std::ofstream(path) << kKey << "\n";
        std::filesystem::resize_file(path, size);  // the rest is NUL bytes, never read
        return path;
    };
    auto at_limit = dir / "at-limit";
    {
        // The key and its newline take 33 bytes, and the padding fills the file to exactly the
        // limit: 1048576 - 33 = 1048543 bytes. It is one long comment line, so the file still
        // holds a single key.
        std::string padding(kKeysFileLimit - 33, '#');
        padding.back() = '\n';
        std::ofstream(at_limit) << kKey << "\n" << padding;
    }
    ASSERT_EQ(std::filesystem::file_size(at_limit), kKeysFileLimit);
    struct Case {
        std::filesystem::path path;
        const char* error;  // nothing: read
    };
    // The sparse file is 3 << 30 = 3221225472 bytes, more than 32 bits can hold, hence the wide
    // type of the 3.
    const Case cases[] = {
        {at_limit, nullptr},
        {sized("one-byte-over", kKeysFileLimit + 1), "larger than 1048576 bytes"},
        {sized("sparse", std::uintmax_t{3} << 30), "larger than 1048576 bytes"},
        {"/dev/zero", "not a regular file"},
        {fifo, "not a regular file"},
        {dir, "a folder, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        std::string error;
        auto keys = AcceptedKeys::load(c.path, &error);
        if (!c.error) {
            ASSERT_TRUE(keys) << error;
            EXPECT_EQ(keys->size(), 1u);
            continue;
        }
        EXPECT_FALSE(keys);
        EXPECT_EQ(error, "cannot read the keys file " + c.path.string() + ": " + c.error);
    }
    std::filesystem::remove_all(dir);
}

TEST(AccessLine, NamesTheRequestButNeverTheKey) {
    Request request{"GET", kServicePath, "LOM", kKey, "wpt,r"};
    // 1779264000 seconds are 20593 days and 28800 seconds, which is 08:00 UTC on 2026-05-20, and
    // 1500 microseconds print as 1.50ms. The whole line is compared, so a key anywhere in it would
    // fail the test. The request is passed by address and has to live until the call returns.
    std::string line = access_line({std::chrono::system_clock::from_time_t(1779264000), "127.0.0.1",
                                    &request, 200, 321, std::chrono::microseconds{1500}});
    EXPECT_EQ(line,
              "2026-05-20T08:00:00Z 127.0.0.1 \"GET\" \"/floravento/service\" loc=\"LOM\" "
              "t=\"wpt,r\" 200 321 1.50ms\n");
}

TEST(AccessLine, ControlBytesEscapedLongTextsCutMissingShown) {
    std::string long_loc(200, 'A');
    Request request{"GET", kServicePath, long_loc, kKey, std::nullopt};
    std::string line = access_line({std::chrono::system_clock::from_time_t(0), "127.0.0.1",
                                    &request, 404, 47, std::chrono::microseconds{10}});
    // Of the 200 letters 40 remain, and the dots that mark the cut stand inside the quotes.
    EXPECT_NE(line.find("loc=\"" + std::string(40, 'A') + "...\""), std::string::npos) << line;
    // A missing parameter is a bare dash, without the quotes that a given one has.
    EXPECT_NE(line.find(" t=- "), std::string::npos) << line;

    // This text is exactly 40 bytes long, so it is not cut. Its five escaped bytes grow to four
    // characters each, making 55, and the end is still expected below: the limit counts bytes
    // before escaping.
    std::string sneaky = "LOM\n2026-01-01T00:00:00Z forged \"line\"\xc3\xa8";
    Request forged{"GET", kServicePath, sneaky, kKey, "wpt,r"};
    line = access_line({std::chrono::system_clock::from_time_t(0), "127.0.0.1", &forged, 404, 47,
                        std::chrono::microseconds{10}});
    // The first newline is also the last byte, so one request cannot look like two log lines.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
    EXPECT_NE(line.find("LOM\\x0a2026"), std::string::npos) << line;
    EXPECT_NE(line.find("\\x22line\\x22\\xc3\\xa8"), std::string::npos) << line;
    EXPECT_EQ(line.find(kKey), std::string::npos);
}

}  // namespace
}  // namespace pollini
