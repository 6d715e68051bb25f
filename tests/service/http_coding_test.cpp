// Accept-Encoding, If-None-Match and gzip as the site's replies use them.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "service/pollen/http_coding.h"

namespace pollini {
namespace {

TEST(HttpCoding, GzipIsTakenWhenListedAboveZeroOrByAWildcard) {
    struct Case {
        const char* header;
        bool gzip;
    };
    // A refusal holds wherever it stands in the list: "gzip;q=0, *" and "*, gzip;q=0" both refuse.
    // 0.001 is accepted, while a fourth decimal or a value above 1 counts as malformed.
    const Case cases[] = {
        {"gzip, deflate, br", true},
        {"br;q=1.0, gzip;q=0.8, *;q=0.1", true},
        {"GZIP", true},
        {"x-gzip", true},
        {" deflate ,gzip ", true},
        {"gzip;q=1", true},
        {"gzip;q=1.000", true},
        {"gzip;q=0.001", true},
        {"gzip; q=0.5", true},
        {"*", true},
        {"*;q=0.3, br", true},
        {"", false},
        {"identity", false},
        {"deflate, br", false},
        {"gzip;q=0", false},
        {"gzip;q=0.000", false},
        {"gzip;q=0, *", false},  // named and refused: the wildcard does not bring it back
        {"*;q=0", false},
        {"*, gzip;q=0", false},
        {"gzip;q=2", false},  // malformed q-values refuse
        {"gzip;q=1.5", false},
        {"gzip;q=0.0001", false},
        {"gzip;q=", false},
        {"gzip;q=abc", false},
        {"gzipped", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(accepts_gzip(c.header), c.gzip);
    }
}

TEST(HttpCoding, IfNoneMatchNamesTheTagWeakly) {
    const std::string etag = "\"2a-0badf00d\"";
    struct Case {
        const char* header;
        bool match;
    };
    // A W/ prefix is ignored, but the quoted text must match exactly, including the case of its
    // letters.
    const Case cases[] = {
        {"\"2a-0badf00d\"", true},
        {"W/\"2a-0badf00d\"", true},
        {"\"other\", \"2a-0badf00d\"", true},
        {" \"x\" ,W/\"2a-0badf00d\" ", true},
        {"*", true},
        {"", false},
        {"\"2a-0badf00d-gz\"", false},  // the other coding's tag
        {"2a-0badf00d", false},         // unquoted
        {"\"2a-0badf00", false},
        {"\"2A-0BADF00D\"", false},
        {"**", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(none_match_names(c.header, etag), c.match);
    }
}

std::string gunzip(const std::string& coded) {
    z_stream stream{};
    // 15 is the largest window, and adding 16 makes zlib accept only the gzip wrapper, so plain
    // zlib or raw deflate data fails here.
    EXPECT_EQ(inflateInit2(&stream, 15 + 16), Z_OK);
    // The single Z_FINISH call needs room for the whole result, so 1 MiB bounds what can be
    // unpacked; the longest text used is 55,600 bytes.
    std::string out(1 << 20, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(coded.data()));
    stream.avail_in = static_cast<uInt>(coded.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    // avail_out is the room left over, so the difference is the unpacked length.
    out.resize(out.size() - stream.avail_out);
    inflateEnd(&stream);
    return out;
}

TEST(HttpCoding, GzipRoundTripsInGzipsFormat) {
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "function respirello_" + std::to_string(i % 50) + "() {}\n";
    // The length is given because the first byte is zero: without it the string would be empty.
    const std::string binary("\0\1\2\xff\xfe", 5);
    for (const std::string& bytes : {text, binary, std::string()}) {
        const auto coded = gzip(bytes);
        ASSERT_TRUE(coded);
        // A 10-byte header and an 8-byte trailer make 18 the least, even for the empty input.
        ASSERT_GE(coded->size(), 18u);
        EXPECT_EQ(static_cast<unsigned char>((*coded)[0]), 0x1f);  // gzip's magic
        EXPECT_EQ(static_cast<unsigned char>((*coded)[1]), 0x8b);
        EXPECT_EQ(gunzip(*coded), bytes);
    }
    // 55,600 bytes must shrink below 5,560, so data merely stored in the gzip wrapper would fail.
    EXPECT_LT(gzip(text)->size(), text.size() / 10);
}

}  // namespace
}  // namespace pollini
