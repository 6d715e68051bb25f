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
         RequestStart::plausible},
        {"GET / HTTP/1.0\n\n", RequestStart::plausible},          // bare line feeds
        {"\r\n\r\nGET / HTTP/1.1\r\n", RequestStart::plausible},  // empty lines first
        {"POST /x HTTP/1.1\r\nContent-Length: 3\r\n\r\n\0\1\2"s, RequestStart::plausible},
        {"M-SEARCH * HTTP/1.1\r\n", RequestStart::plausible},  // any token is a method
        {"", RequestStart::plausible},                         // nothing yet
        {"GE", RequestStart::plausible},                       // a start, cut anywhere
        {"GET /floravento/serv", RequestStart::plausible},
        {"GET / HTTP/1.", RequestStart::plausible},
        {"GET / HTTP/1.1\r", RequestStart::plausible},
        {"\0\1\2\3\r\n\r\n"s, RequestStart::garbage},  // what the library waits on
        {"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03"s, RequestStart::garbage},  // TLS hello
        {"\xde\xad\xbe\xef\r\n\r\n", RequestStart::garbage},
        {"G\0T / HTTP/1.1\r\n"s, RequestStart::garbage},
        {" / HTTP/1.1\r\n", RequestStart::garbage},         // no method
        {"GET  / HTTP/1.1\r\n", RequestStart::garbage},     // no target
        {"GET /\xff HTTP/1.1\r\n", RequestStart::garbage},  // raw byte in the target
        {"GET /a\0b HTTP/1.1\r\n"s, RequestStart::garbage},
        {"GET /floravento/service\r\n\r\n", RequestStart::garbage},  // no version
        {"hello there friend\r\n", RequestStart::garbage},
        {"GET / http/1.1\r\n", RequestStart::garbage},
        {"GET / HTTP/1.1x\r\n", RequestStart::garbage},
        {"GET / HTTP/1.1\rX", RequestStart::garbage},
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
