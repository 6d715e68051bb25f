// The device's record of notifications: what is written reads back the same, and anything else is
// refused whole rather than half-read.

#include <gtest/gtest.h>

#include <unistd.h>

#include <ostream>
#include <string>

#include "notify_fixture.h"
#include "platform/notify/notification_store.h"

namespace notify_test {
namespace {

using platform::decode_notifications;
using platform::DeviceNotifications;
using platform::encode_notifications;

// Hands out handles one after another, as the device does.
struct NotificationHandleCounter {
    // The next handle to give; once all are taken it serves directly as the record's next_handle.
    platform::NotificationHandle value;
    platform::NotificationHandle take() { return value++; }
};

// The record that most tests here start from. The cases in kBroken search its encoded text for
// exact pieces, such as handle 7 or the due time 07:11:42Z, so a change to these values has to be
// carried over to them.
DeviceNotifications sample() {
    DeviceNotifications s;
    s.next_handle = 9;
    s.badge = 4;
    s.pending.push_back({7, kNow + 60, payload("Ora Terapia!", 4)});
    // Quotes, a backslash, a line break and a letter outside ASCII each need care in JSON, so this
    // alert shows whether escaping works both ways.
    auto odd = payload("Città \"virgolette\" \\ e a capo\n", 2);
    // The second pending notification has no badge, no sound and some data, where the first
    // carries a badge, so both forms of the optional field are covered.
    odd.badge.reset();
    odd.sound.clear();
    odd.data = {{"scene", "info"}, {"n", 3}};
    s.pending.push_back({8, kNow + 120, odd});
    // The handle 5 is below the pending 7 and 8, as for one armed earlier. Its due instant and its
    // moment of delivery are both kNow - 10, and true marks it as delivered while closed.
    s.delivered.push_back(
        {{5, kNow - 10, payload("E' ora di rifare il Test!", 3)}, kNow - 10, true});
    return s;
}

TEST(NotificationRecord, WhatIsWrittenReadsBackTheSame) {
    const auto s = sample();
    auto back = decode_notifications(encode_notifications(s));
    ASSERT_TRUE(back.has_value());
    // Comparing the two texts covers all that the encoder writes, without comparing the structures
    // field by field; the checks below cover what matters most by value.
    EXPECT_EQ(encode_notifications(*back), encode_notifications(s));
    EXPECT_EQ(back->next_handle, 9u);
    ASSERT_EQ(back->pending.size(), 2u);
    EXPECT_EQ(back->pending[1].payload.alert, "Città \"virgolette\" \\ e a capo\n");
    EXPECT_FALSE(back->pending[1].payload.badge.has_value());
    EXPECT_EQ(back->pending[1].payload.data["n"], 3);
    ASSERT_EQ(back->delivered.size(), 1u);
    EXPECT_TRUE(back->delivered[0].while_closed);
}

TEST(NotificationRecord, ThePermissionAnswerIsKeptAndOlderRecordsHaveNone) {
    // Both answers are tried because "no" must come back as a stored false, not as no answer.
    for (bool allowed : {true, false}) {
        auto s = sample();
        s.permission = allowed;
        auto back = decode_notifications(encode_notifications(s));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->permission, allowed);
    }
    // Written before the prompt existed: not asked yet.
    std::string text = encode_notifications(sample());
    // Must match the encoder's spacing exactly. The comma is part of it, so the text is still
    // valid JSON once the field is cut out.
    const std::string field = "\"permission\": null,";
    auto at = text.find(field);
    ASSERT_NE(at, std::string::npos);
    text.erase(at, field.size());
    auto back = decode_notifications(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_FALSE(back->permission.has_value());
}

TEST(NotificationRecord, AHandleAlreadyGivenIsNeverGivenAgain) {
    // A record whose counter lags behind its handles (written by hand, say) moves it past them.
    auto s = sample();
    // The highest handle in the sample is 8, so the counter has to be lifted from 2 to 9.
    s.next_handle = 2;
    auto back = decode_notifications(encode_notifications(s));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->next_handle, 9u);
}

struct BrokenCase {
    // Becomes the test's name, so it has to be unique and made of letters and digits, as
    // GoogleTest requires.
    const char* name;
    std::string from, to;  // one change to the sample's text; an empty `from` replaces it all

    // GoogleTest finds this by argument-dependent lookup and shows the short name where it would
    // otherwise print the raw bytes of the structure.
    friend void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }
};

class BrokenRecord : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenRecord, IsRefusedWhole) {
    std::string text = encode_notifications(sample());
    const auto& c = GetParam();
    if (c.from.empty()) {
        text = c.to;
    } else {
        // Only the first match is changed, so where a piece occurs more than once the case
        // concerns the first one in the text.
        auto at = text.find(c.from);
        // Without this check a piece that no longer occurs would leave the sample whole, and the
        // failure below would not say that the case itself is out of date.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
    }
    EXPECT_FALSE(decode_notifications(text).has_value());
}

// Each entry swaps one piece of the sample's text, so a refusal comes from that one change. The
// pieces follow the encoder's layout, down to the line breaks and indentation in DataNotObject.
// DuplicateHandle turns 8 into 7, the handle of the other pending notification. DataJustTooDeep
// puts 16 arrays inside the data object, just over the limit, while the 50000 levels show that the
// depth is caught before nesting can exhaust the stack. MoreThanTheFileHolds has one text value as
// long as the whole file may be.
const BrokenCase kBroken[] = {
    {"Empty", "", ""},
    {"NotJson", "", "garbage\n"},
    {"CutShort", "", R"({"format": 1, "next_handle": 3, "badge": null, "pending": [{"handle": 1)"},
    {"AnArray", "", "[]"},
    {"OtherFormat", R"("format": 1)", R"("format": 2)"},
    {"NegativeBadge", R"("badge": 4)", R"("badge": -4)"},
    {"BadgeAsText", R"("badge": 4)", R"("badge": "4")"},
    {"DuplicateHandle", R"("handle": 8)", R"("handle": 7)"},
    {"HandleZero", R"("handle": 7)", R"("handle": 0)"},
    {"NoSuchDay", R"("due": "2026-03-02T07:11:42Z")", R"("due": "2026-02-30T07:11:42Z")"},
    {"LocalTimeForUtc", R"("due": "2026-03-02T07:11:42Z")", R"("due": "2026-03-02T07:11:42")"},
    {"AlertNotText", R"("alert": "Ora Terapia!")", R"("alert": 3)"},
    {"DataNotObject", R"("data": {
        "scene": "info"
      })",
     R"("data": "info")"},
    {"PendingNotList", R"("pending": [)", R"("pending": {"x": [)"},
    {"DeliveredWithoutItsMoment", R"("delivered_at")", R"("delivered_on")"},
    {"PermissionNotAnAnswer", R"("permission": null)", R"("permission": "maybe")"},
    {"BadgeBeyondItsRange", R"("badge": 4)", R"("badge": 1000001)"},
    {"NextHandleZero", R"("next_handle": 9)", R"("next_handle": 0)"},
    {"NextHandleBeyondTheLast", R"("next_handle": 9)", R"("next_handle": 9007199254740993)"},
    {"HandleBeyondTheLast", R"("handle": 7)", R"("handle": 9007199254740992)"},
    {"DueInTheYear10000", R"("due": "2026-03-02T07:11:42Z")", R"("due": "10000-03-02T07:11:42Z")"},
    {"DataNested50000Deep", R"("scene": "info")",
     R"("scene": )" + std::string(50000, '[') + std::string(50000, ']')},
    {"DataJustTooDeep", R"("scene": "info")",
     R"("scene": )" + std::string(16, '[') + std::string(16, ']')},
    {"MoreThanTheFileHolds", R"("scene": "info")",
     R"("scene": ")" + std::string(platform::NotificationStore::kFileLimit, 'x') + R"(")"},
};

// Names each test after its case, so a failure reads as Texts/BrokenRecord.IsRefusedWhole/CutShort
// and not as a number.
INSTANTIATE_TEST_SUITE_P(Texts, BrokenRecord, testing::ValuesIn(kBroken),
                         [](const auto& test) { return std::string(test.param.name); });

// Records made with a field out of its range (as the device used to write them) are refused too:
// the same ranges hold where a record is made, so the device never writes one.
TEST(NotificationRecord, FieldsOutOfTheirRangesAreRefused) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas below capture nothing.
        void (*change)(DeviceNotifications&);
    };
    const Case cases[] = {
        {"PendingBadgeAtTheLargestInt",
         [](DeviceNotifications& s) { s.pending[0].payload.badge = 2147483647; }},
        {"DeliveredBadgeBeyondTheRange",
         [](DeviceNotifications& s) { s.delivered[0].notification.payload.badge = 1000001; }},
        {"DueBeyondTheLastInstant",
         [](DeviceNotifications& s) { s.pending[0].due = platform::kLatestInstant + 1; }},
        {"DataWithTooManyValues",
         [](DeviceNotifications& s) {
             // All 1100 values lie side by side, so this meets the limit on their number and not
             // the one on depth.
             for (int i = 0; i < 1100; ++i) s.pending[0].payload.data["k" + std::to_string(i)] = i;
         }},
    };
    for (const auto& c : cases) {
        auto s = sample();
        c.change(s);
        // The encoder writes these values as they stand; it is the decoder that holds them to
        // their ranges.
        EXPECT_FALSE(decode_notifications(encode_notifications(s)).has_value()) << c.name;
    }
    auto at_the_edge = sample();
    at_the_edge.pending[0].payload.badge = platform::kBadgeMax;
    at_the_edge.pending[0].due = platform::kLatestInstant;
    // The counter may stand one past the last handle, which is how a device that has given them
    // all is stored; a notification's own handle may not.
    at_the_edge.next_handle = platform::kHandleMax + 1;
    EXPECT_TRUE(decode_notifications(encode_notifications(at_the_edge)).has_value());
}

// A record of `pending` pending and `delivered` delivered notifications, each of its own handle.
DeviceNotifications with_lists(size_t pending, size_t delivered) {
    DeviceNotifications s;
    // Starts at 1 because a record holding handle 0 is refused. One counter runs through both
    // lists, since handles must not repeat within a record.
    NotificationHandleCounter next{1};
    for (size_t i = 0; i < pending; ++i)
        s.pending.push_back({next.take(), kNow + 60 + static_cast<int64_t>(i), payload("p")});
    for (size_t i = 0; i < delivered; ++i) {
        // Delivered notifications lie in the past, from kNow - 1000 on, and pending ones at least
        // 60 seconds ahead, so the length of the lists is the only thing out of order.
        const int64_t at = kNow - 1000 + static_cast<int64_t>(i);
        s.delivered.push_back({{next.take(), at, payload("d")}, at, false});
    }
    // With 65 pending and 65 delivered the handles run from 1 to 130, and the next one is 131.
    s.next_handle = next.value;
    return s;
}

// The device never writes more than it keeps, so a longer list is no record of it: the whole is
// refused, saying why, rather than cut down (which the next store would make final).
TEST(NotificationRecord, ListsLongerThanADeviceKeepsAreRefusedWholeSayingWhy) {
    struct Case {
        size_t pending, delivered;
        const char* why;  // empty: read as it is
    };
    // The first case fills both lists exactly to their limit and is read. The 1000 shows that the
    // message gives the real count, and the last case, with both lists too long, that the pending
    // list is the one named.
    const Case cases[] = {
        {platform::kPendingMax, platform::kDeliveredMax, ""},
        {platform::kPendingMax + 1, 0, "65 pending notifications, more than the 64 a device keeps"},
        {0, platform::kDeliveredMax + 1,
         "65 delivered notifications, more than the 64 a device keeps"},
        {1000, 3, "1000 pending notifications, more than the 64 a device keeps"},
        {platform::kPendingMax + 1, platform::kDeliveredMax + 1,
         "65 pending notifications, more than the 64 a device keeps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.pending << " pending, " << c.delivered << " delivered");
        auto back = decode_notifications(encode_notifications(with_lists(c.pending, c.delivered)));
        EXPECT_EQ(back.error(), c.why);
        // Ties the two together: a record is read exactly when no reason is expected for refusing
        // it.
        EXPECT_EQ(back.has_value(), std::string(c.why).empty());
        if (back) {
            EXPECT_EQ(back->pending.size(), c.pending);
            EXPECT_EQ(back->delivered.size(), c.delivered);
        }
    }
}

class Store : public DeviceFolder {};

TEST_F(Store, AFileWithMorePendingThanADeviceKeepsIsDamagedSaysWhyAndIsLeftAsItIs) {
    const std::string text = encode_notifications(with_lists(platform::kPendingMax + 1, 2));
    data_test::write_bytes(file(), text);
    auto loaded = platform::NotificationStore(file()).load();
    EXPECT_TRUE(loaded.damaged);
    // The store puts the file's name and the word damaged before the decoder's reason; the centre
    // shows this same text on the console.
    EXPECT_EQ(loaded.fault,
              "notifications.json is damaged: 65 pending notifications, more than "
              "the 64 a device keeps");
    // The state is that of an empty device, not the first 64 of the 65.
    EXPECT_TRUE(loaded.state.pending.empty());
    EXPECT_EQ(data_test::read_bytes(file()), text);
}

TEST_F(Store, AMissingFileIsAnEmptyDevice) {
    platform::NotificationStore store(file());
    auto loaded = store.load();
    // A first start finds no file, so its absence must not count as a fault that would be
    // reported.
    EXPECT_FALSE(loaded.fault.has_value());
    EXPECT_TRUE(loaded.state.pending.empty());
    EXPECT_FALSE(loaded.state.badge.has_value());
}

TEST_F(Store, SavingReplacesTheFileWholeAndLeavesNothingAside) {
    platform::NotificationStore store(file());
    // Not a valid record, yet the store saves over it: save() itself does not look at what is
    // there. Sparing a damaged file is left to the centre.
    data_test::write_bytes(file(), "old");
    const auto saved = store.save(sample());
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(data_test::read_bytes(file()), encode_notifications(sample()));
    // The folder holds the one file only, so no temporary is left after a save that succeeded.
    EXPECT_EQ(data_test::entries(tmp.path()), std::vector<std::string>{"notifications.json"});
}

TEST_F(Store, ADamagedFileIsReportedAndLeftAsItIs) {
    data_test::write_bytes(file(), "{\"format\": 1, \"pend");
    platform::NotificationStore store(file());
    auto loaded = store.load();
    ASSERT_TRUE(loaded.fault.has_value());
    EXPECT_TRUE(loaded.damaged);
    // Half a record gives no usable part; the caller gets an empty state along with the fault.
    EXPECT_TRUE(loaded.state.pending.empty());
    EXPECT_EQ(data_test::read_bytes(file()), "{\"format\": 1, \"pend");
}

TEST_F(Store, AFileThatCannotBeReadIsDamagedAndLeftAsItIs) {
    // Root is not held back by file permissions, so the load would succeed and the test would
    // prove nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads a file of mode 000";
    data_test::write_bytes(file(), encode_notifications(sample()));
    std::filesystem::permissions(file(), std::filesystem::perms::none);
    platform::NotificationStore store(file());
    auto loaded = store.load();
    // Given back before the first check, because a failed ASSERT leaves the test at once, and the
    // last line needs to read the file.
    std::filesystem::permissions(file(), std::filesystem::perms::owner_all);
    ASSERT_TRUE(loaded.fault.has_value());
    // An unreadable file counts as damaged even though its content is sound, since writing over it
    // would lose a record nobody has seen.
    EXPECT_TRUE(loaded.damaged);
    EXPECT_EQ(data_test::read_bytes(file()), encode_notifications(sample()));
}

TEST_F(Store, AFileTooLargeToBeARecordIsDamagedAndLeftAsItIs) {
    // One byte over the limit. Blanks are used, but the size alone is enough for load() to call
    // the file damaged.
    const std::string huge(platform::NotificationStore::kFileLimit + 1, ' ');
    data_test::write_bytes(file(), huge);
    platform::NotificationStore store(file());
    auto loaded = store.load();
    ASSERT_TRUE(loaded.fault.has_value());
    EXPECT_TRUE(loaded.damaged);
    EXPECT_EQ(data_test::read_bytes(file()).size(), huge.size());
}

TEST_F(Store, AFolderInThePlaceOfTheFileCannotBeWritten) {
    std::filesystem::create_directories(file());
    platform::NotificationStore store(file());
    auto loaded = store.load();
    ASSERT_TRUE(loaded.fault.has_value());
    // A fault without damage: there is no record here to protect, so the centre may go on trying
    // to save, and succeeds once the folder is gone.
    EXPECT_FALSE(loaded.damaged);
    const auto saved = store.save(sample());
    EXPECT_FALSE(saved);
    EXPECT_FALSE(saved.error().empty());
    // Only the folder itself is left, so the failed save has also cleared away any temporary it
    // made.
    EXPECT_EQ(data_test::entries(tmp.path()), std::vector<std::string>{"notifications.json"});
}

}  // namespace
}  // namespace notify_test
