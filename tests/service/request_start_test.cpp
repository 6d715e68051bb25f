// The first bytes of a connection: a request line or its start passes on to the HTTP library,
// anything that cannot begin one is garbage.
#include <gtest/gtest.h>

#include <string>

#include "service/pollen/request_start.h"

namespace pollini {
namespace {

TEST(RequestStart, RequestLinesAndTheirStartsPassGarbageDoesNot) {
    using namespace std::string_literals;
    struct Case {
        std::string bytes;
        RequestStart judged;
    };
    const Case cases[] = {
        {"GET /floravento/service?loc=LOM&t=wpt,r HTTP/1.1\r\nHost: x\r\n\r\n",
         RequestStart::Plausible},
        {"GET / HTTP/1.0\n\n", RequestStart::Plausible},          // bare line feeds
        {"\r\n\r\nGET / HTTP/1.1\r\n", RequestStart::Plausible},  // empty lines first
        {"POST /x HTTP/1.1\r\nContent-Length: 3\r\n\r\n\0\1\2"s, RequestStart::Plausible},
        {"M-SEARCH * HTTP/1.1\r\n", RequestStart::Plausible},  // any token is a method
        {"", RequestStart::Plausible},                         // nothing yet
        {"GE", RequestStart::Plausible},                       // a start, cut anywhere
        {"GET /floravento/serv", RequestStart::Plausible},
        {"GET / HTTP/1.", RequestStart::Plausible},
        {"GET / HTTP/1.1\r", RequestStart::Plausible},
        {"\0\1\2\3\r\n\r\n"s, RequestStart::Garbage},  // what the library waits on
        {"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03"s, RequestStart::Garbage},  // TLS hello
        {"\xde\xad\xbe\xef\r\n\r\n", RequestStart::Garbage},
        {"G\0T / HTTP/1.1\r\n"s, RequestStart::Garbage},
        {" / HTTP/1.1\r\n", RequestStart::Garbage},         // no method
        {"GET  / HTTP/1.1\r\n", RequestStart::Garbage},     // no target
        {"GET /\xff HTTP/1.1\r\n", RequestStart::Garbage},  // raw byte in the target
        {"GET /a\0b HTTP/1.1\r\n"s, RequestStart::Garbage},
        {"GET /floravento/service\r\n\r\n", RequestStart::Garbage},  // no version
        {"hello there friend\r\n", RequestStart::Garbage},
        {"GET / http/1.1\r\n", RequestStart::Garbage},
        {"GET / HTTP/1.1x\r\n", RequestStart::Garbage},
        {"GET / HTTP/1.1\rX", RequestStart::Garbage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(judge_request_start(c.bytes), c.judged);
    }
}

TEST(RequestStart, TokensAreTheMethodsCharacters) {
    EXPECT_TRUE(is_token("GET"));
    EXPECT_TRUE(is_token("M-SEARCH"));
    EXPECT_TRUE(is_token("x!#$%&'*+-.^_`|~9"));
    for (std::string text : {"", "G T", "G\x7f", "\xff", "(GET)", "GET/"}) {
        EXPECT_FALSE(is_token(text)) << testing::PrintToString(text);
    }
    EXPECT_FALSE(is_token(std::string("G\0T", 3)));
}

}  // namespace
}  // namespace pollini
