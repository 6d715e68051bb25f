// The device's notification centre: what it keeps outlives every launch; delivering sets the badge
// and keeps a list; the storage failing never loses what was stored, nor doubles it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "notify_fixture.h"
#include "platform/core/storage_sync.h"
#include "platform/notify/notification_center.h"

namespace notify_test {
namespace {

using platform::NotificationCenter;

// Checks the notification centre through its public calls and through the file it leaves behind.
// The usual path is to make a centre, change it, then make another over the same file and compare
// what that one reads, with this helper reducing a list to its alert texts so that order and
// content are compared at once. Changes reach the file without an event loop. Other tests damage,
// block or overfill the file and then look at kept_in_memory(), the console lines and the raw
// bytes, since a centre that cannot store must go on working without harming what was there.
std::vector<std::string> alerts(const std::vector<platform::LocalNotification>& list) {
    std::vector<std::string> out;
    out.reserve(list.size());
    for (const auto& n : list) out.push_back(n.payload.alert);
    return out;
}

class Center : public DeviceFolder {
  protected:
    // Each call builds a new centre on the same console and file, which stands for another start
    // of the device. Two centres may exist at once in a test; the later one sees only what had
    // been stored when it was made.
    NotificationCenter make() { return NotificationCenter(console, file()); }
};

TEST_F(Center, PendingNotificationsAndTheBadgeOutliveTheCentre) {
    {
        auto c = make();
        c.schedule(kNow + 300, payload("b"));
        c.schedule(kNow + 100, payload("a"));
        // The third handle given, after 1 for "b" and 2 for "a". Cancelling it must not bring the
        // counter back, so the next centre gives 4.
        auto cancelled = c.schedule(kNow + 200, payload("x"));
        c.set_badge(3);
        EXPECT_TRUE(c.cancel(*cancelled));
    }
    auto again = make();
    // Pending notifications come by due instant, not by order of arming: "a" at +100 before "b" at
    // +300.
    EXPECT_EQ(alerts(again.pending()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(again.badge(), 3);
    // The cancelled handle is not given again.
    auto next = again.schedule(kNow, payload("c"));
    EXPECT_EQ(*next, 4u);
    EXPECT_EQ(memory_lines(), 0);
}

TEST_F(Center, ASyncOfTheStorageThatFailedLosesTheSaveWhichTheNextChangeMakesAgain) {
    auto c = make();
    ASSERT_TRUE(c.schedule(kNow + 100, payload("a")).has_value());
    // The browser's storage refused the sync after the save: the centre says so once and goes on
    // in memory.
    platform::report_storage_failure("quota reached");
    EXPECT_TRUE(c.kept_in_memory());
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_EQ(console.lines()[0],
              "(simulator: notifications are kept in memory for this run only: quota reached)");
    // A second failure while already in memory adds no line, so a storage that keeps failing does
    // not fill the console.
    platform::report_storage_failure("quota reached");
    EXPECT_EQ(memory_lines(), 1);
    // The next change saves everything again, and says that it is stored again.
    ASSERT_TRUE(c.schedule(kNow + 200, payload("b")).has_value());
    // A successful save by itself ends the in-memory state; no separate call is needed to return
    // to the storage.
    EXPECT_FALSE(c.kept_in_memory());
    ASSERT_EQ(console.lines().size(), 2u);
    EXPECT_EQ(console.lines()[1],
              "(simulator: notifications are stored again in notifications.json)");
    auto again = make();
    // The save after a failure holds the whole state, so "a", whose own save was lost, is stored
    // along with "b".
    EXPECT_EQ(alerts(again.pending()), (std::vector<std::string>{"a", "b"}));
}

TEST_F(Center, AFailedSyncLeavesADamagedFileAsItFoundIt) {
    const std::string damaged = "{\"format\": 1, \"pend";
    data_test::write_bytes(file(), damaged);
    auto c = make();
    // Counted after the centre is made, because loading the damaged file may already have put its
    // line on the console.
    const auto lines = console.lines().size();
    platform::report_storage_failure("quota reached");
    ASSERT_TRUE(c.schedule(kNow + 100, payload("a")).has_value());
    // Even an explicit flush must not write here: a damaged file bars saving for the rest of the
    // run, unlike a failed sync, which the next change tries again.
    c.flush();
    EXPECT_EQ(console.lines().size(), lines);
    EXPECT_EQ(data_test::read_bytes(file()), damaged);
}

TEST_F(Center, NotificationsDueAtOnceComeInTheOrderTheyWereArmed) {
    auto c = make();
    c.schedule(kNow + 10, payload("second"));
    c.schedule(kNow + 5, payload("first"));
    c.schedule(kNow + 10, payload("third"));
    // "second" and "third" share the instant +10 and keep the order in which they were armed,
    // while "first" at +5 goes ahead of both.
    EXPECT_EQ(alerts(c.pending()), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(c.next_due(), kNow + 5);
}

TEST_F(Center, ArmingPastTheDeviceLimitIsRefused) {
    auto c = make();
    for (size_t i = 0; i < NotificationCenter::kPendingLimit; ++i)
        ASSERT_TRUE(c.schedule(kNow + 60, payload("n")).has_value());
    EXPECT_FALSE(c.schedule(kNow + 60, payload("one too many")).has_value());
    EXPECT_EQ(c.pending().size(), NotificationCenter::kPendingLimit);
    // The limit counts what is pending now, not what was ever armed, so cancelling one frees
    // exactly the room that the next line uses.
    c.cancel(c.pending().front().handle);
    EXPECT_TRUE(c.schedule(kNow + 60, payload("room again")).has_value());
}

TEST_F(Center, CancellingWhatIsNotPendingChangesNothing) {
    auto c = make();
    auto h = c.schedule(kNow + 60, payload("a"));
    // No handle this high has been given, so cancel reports false and must leave "a" in place.
    EXPECT_FALSE(c.cancel(*h + 100));
    EXPECT_EQ(c.pending().size(), 1u);
    c.cancel_all();
    EXPECT_TRUE(c.pending().empty());
    EXPECT_FALSE(c.cancel(*h));
}

TEST_F(Center, DeliveringSetsTheBadgeOfEachInTurnAndListsThem) {
    auto c = make();
    c.set_badge(7);
    c.schedule(kNow + 10, payload("a", 2));
    auto no_badge = payload("b");
    // A notification without a badge number differs from one with badge 0: it has no say over the
    // badge at all.
    no_badge.badge.reset();
    c.schedule(kNow + 20, no_badge);
    // Not yet due at +25; if it were delivered too early its 9 would show up as the badge.
    c.schedule(kNow + 30, payload("later", 9));

    EXPECT_TRUE(c.deliver_due(kNow + 5, true).empty());
    // Both are due by +25 and are delivered in one call, in order of due instant. "a" replaces the
    // badge 7 with 2, and "b" has no number, so 2 stands.
    auto got = c.deliver_due(kNow + 25, true);
    EXPECT_EQ(alerts(got), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(c.badge(), 2);  // the one without a number leaves the badge alone
    EXPECT_EQ(alerts(c.pending()), std::vector<std::string>{"later"});
    ASSERT_EQ(c.delivered().size(), 2u);
    EXPECT_FALSE(c.delivered()[0].while_closed);
    // With the app running, the moment recorded is that of the delivering call, +25, and not the
    // due instants +10 and +20.
    EXPECT_EQ(c.delivered()[0].delivered_at, kNow + 25);
}

TEST_F(Center, DeliveredWhileClosedIsSaidOnTheConsoleAndKept) {
    {
        auto c = make();
        c.schedule(kNow + 10, payload("Ora Terapia!", 4));
    }
    auto c = make();
    // Almost an hour passes between the due instant at +10 and this call, which lets the test tell
    // the two apart in the record.
    auto got = c.deliver_due(kNow + 3600, /*app_running=*/false);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(c.badge(), 4);
    ASSERT_EQ(c.delivered().size(), 1u);
    EXPECT_TRUE(c.delivered()[0].while_closed);
    EXPECT_EQ(c.delivered()[0].delivered_at, kNow + 10);  // when it was due, not when seen
    ASSERT_FALSE(console.lines().empty());
    EXPECT_EQ(console.lines().back(),
              "(simulator: delivered while the app was closed: 2026-03-02T07:10:52Z \"Ora "
              "Terapia!\" badge 4)");
    auto reopened = make();
    // The delivery was stored as well, so the next start does not deliver the same notification
    // again.
    EXPECT_TRUE(reopened.pending().empty());
    EXPECT_EQ(reopened.badge(), 4);
}

TEST_F(Center, TheDeliveredListKeepsOnlyTheNewest) {
    auto c = make();
    const size_t extra = 5;
    for (size_t i = 0; i < NotificationCenter::kDeliveredKept + extra; ++i) {
        // Due at the very instant it is delivered, since an instant equal to now counts as due;
        // pending is thus empty after each round and its limit is not met.
        c.schedule(kNow + static_cast<int64_t>(i), payload(std::to_string(i)));
        c.deliver_due(kNow + static_cast<int64_t>(i), true);
    }
    ASSERT_EQ(c.delivered().size(), NotificationCenter::kDeliveredKept);
    // The texts are the round numbers, so with 5 more than the list keeps, 0 to 4 have dropped off
    // and "5" is the oldest left.
    EXPECT_EQ(c.delivered().front().notification.payload.alert, std::to_string(extra));
}

TEST_F(Center, ADamagedFileIsNeitherReadNorOverwrittenAndTheRunGoesOnInMemory) {
    const std::string damaged = "{\"format\": 1, \"next_handle\": 4, \"pending\": [{\"hand";
    data_test::write_bytes(file(), damaged);
    auto c = make();
    EXPECT_TRUE(c.kept_in_memory());
    auto h1 = c.schedule(kNow + 10, payload("a"));
    auto h2 = c.schedule(kNow + 20, payload("b"));
    // Nothing could be read from the file, its next handle included, yet handles given in memory
    // must still differ from one another.
    EXPECT_NE(*h1, *h2);
    c.deliver_due(kNow + 10, true);
    EXPECT_EQ(alerts(c.pending()), std::vector<std::string>{"b"});
    // Arming and delivering both change the state, and neither may reach the file, so that it can
    // still be recovered by hand.
    EXPECT_EQ(data_test::read_bytes(file()), damaged);
    EXPECT_EQ(memory_lines(), 1);
}

// Written by hand or by another device: more pending than the device keeps. The centre neither
// keeps a part of it (storing that would drop the rest for good) nor writes over it.
TEST_F(Center, AFileWithMorePendingThanItKeepsIsNeitherCutDownNorOverwritten) {
    // A record that is well formed apart from its length: handles 1 to 65, with the next handle,
    // 66, already past them.
    std::string text = "{\"format\": 1, \"next_handle\": 66, \"badge\": 2, \"pending\": [";
    for (int i = 1; i <= 65; ++i)
        text += (i > 1 ? ", " : "") + std::string("{\"handle\": ") + std::to_string(i) +
                ", \"due\": \"2026-03-02T08:00:00Z\", \"alert\": \"Ora Terapia!\", "
                "\"badge\": 1, \"sound\": \"alarm.caf\", \"data\": {}}";
    text += "], \"delivered\": []}\n";
    data_test::write_bytes(file(), text);
    {
        auto c = make();
        EXPECT_TRUE(c.kept_in_memory());
        EXPECT_TRUE(c.pending().empty());
        // The badge in the file is 2, but a refused record gives nothing at all, not even the
        // fields that are in order.
        EXPECT_FALSE(c.badge().has_value());
        ASSERT_TRUE(c.schedule(kNow + 10, payload("a")).has_value());
        c.set_badge(5);
        c.flush();
        ASSERT_EQ(console.lines().size(), 1u);
        EXPECT_EQ(console.lines()[0],
                  "(simulator: notifications are kept in memory for this run only: "
                  "notifications.json is damaged: 65 pending notifications, more than the 64 a "
                  "device keeps)");
    }
    // Read after the centre is gone, so this also covers anything its end might have written.
    EXPECT_EQ(data_test::read_bytes(file()), text);
    // One pending fewer, as the device writes it, and the same file is read whole.
    const auto last = text.rfind(", {\"handle\": 65");
    ASSERT_NE(last, std::string::npos);
    // From the start of the last record, the first closing brace ends its empty data and the
    // second ends the record itself. The erased length runs up to and including that second brace,
    // which leaves 64 records and a valid list.
    text.erase(last, text.find('}', text.find('}', last) + 1) + 1 - last);
    data_test::write_bytes(file(), text);
    auto c = make();
    EXPECT_FALSE(c.kept_in_memory());
    EXPECT_EQ(c.pending().size(), NotificationCenter::kPendingLimit);
    EXPECT_EQ(c.badge(), 2);
}

TEST_F(Center, AnUnwritableStorageLosesNothingStoredBeforeAndSaysSoOnce) {
    const auto folder = tmp.path() / "device";
    const auto stored = folder / "notifications.json";
    {
        NotificationCenter c(console, stored);
        c.schedule(kNow + 100, payload("stored before"));
    }
    const std::string before = data_test::read_bytes(stored);
    NotificationCenter c(console, stored);
    // After loading, nothing more can be written there: a plain file stands in the folder's place.
    std::filesystem::rename(folder, tmp.path() / "kept");
    // The path now leads through a plain file, so no folder can be made there and each save fails.
    data_test::write_bytes(folder, "not a folder");

    EXPECT_EQ(alerts(c.pending()), std::vector<std::string>{"stored before"});
    c.schedule(kNow + 50, payload("this run"));
    c.schedule(kNow + 60, payload("this run too"));
    c.set_badge(2);
    EXPECT_TRUE(c.kept_in_memory());
    // Three changes failed to be stored, but the console is told only of the first.
    EXPECT_EQ(memory_lines(), 1);
    // What was loaded and what was armed in memory form one list by due instant: +50, +60, then
    // +100.
    EXPECT_EQ(alerts(c.pending()),
              (std::vector<std::string>{"this run", "this run too", "stored before"}));
    // What was stored before is still there, whole and once, for the next start.
    EXPECT_EQ(data_test::read_bytes(tmp.path() / "kept" / "notifications.json"), before);
}

TEST_F(Center, StorageThatComesBackIsWrittenAgain) {
    std::filesystem::create_directories(file());  // a folder where the file should be
    auto c = make();
    c.schedule(kNow + 10, payload("a"));
    EXPECT_TRUE(c.kept_in_memory());
    std::filesystem::remove_all(file());
    // No call announces that the storage is back; this change simply tries to save again and
    // succeeds.
    c.schedule(kNow + 20, payload("b"));
    EXPECT_FALSE(c.kept_in_memory());
    auto reopened = make();
    EXPECT_EQ(alerts(reopened.pending()), (std::vector<std::string>{"a", "b"}));
}

// What the centre makes it can read back: each field is held to its range where it is made, so the
// file is never one that the next start refuses.
TEST_F(Center, NothingOutOfItsRangeIsMadeSoEveryRecordReadsBack) {
    {
        auto c = make();
        auto too_high = payload("badge", platform::kBadgeMax + 1);
        auto deep = payload("deep");
        // 40 arrays one inside another. The next line wraps them in an object, because data has to
        // be an object and the refusal should come from the depth alone.
        deep.data = nlohmann::json::parse(std::string(40, '[') + std::string(40, ']'));
        deep.data = {{"scene", deep.data}};
        auto broken = payload("broken \xFF");
        // The byte FF occurs nowhere in valid UTF-8, so this text could not be written as JSON and
        // read back.
        broken.alert = "rotto \xFF";
        EXPECT_FALSE(c.schedule(kNow + 10, too_high).has_value());
        EXPECT_FALSE(c.schedule(kNow + 10, deep).has_value());
        EXPECT_FALSE(c.schedule(kNow + 10, broken).has_value());
        // A number JSON cannot spell would come back as null after the next start.
        auto not_a_number = payload("nan");
        not_a_number.data = {{"dose", std::nan("")}};
        EXPECT_FALSE(c.schedule(kNow + 10, not_a_number).has_value());
        EXPECT_FALSE(c.schedule(platform::kLatestInstant + 1, payload("year 10000")).has_value());
        EXPECT_FALSE(c.schedule(-1, payload("before 1970")).has_value());
        EXPECT_FALSE(c.set_badge(platform::kBadgeMax + 1));
        // The largest badge itself is allowed; only the value one above it is refused. The same
        // holds for the latest instant in the next line.
        EXPECT_TRUE(c.set_badge(platform::kBadgeMax));
        EXPECT_TRUE(c.schedule(platform::kLatestInstant, payload("last", platform::kBadgeMax)));
        // The refused calls left nothing behind, so only "last" is pending.
        EXPECT_TRUE(c.pending().size() == 1);
    }
    auto again = make();
    EXPECT_FALSE(again.kept_in_memory());
    EXPECT_EQ(again.badge(), platform::kBadgeMax);
    EXPECT_EQ(alerts(again.pending()), std::vector<std::string>{"last"});
}

TEST_F(Center, TheLastHandleIsGivenOnceAndThenArmingIsRefused) {
    platform::DeviceNotifications state;
    // Written through the store directly, since reaching the last handle by arming would take far
    // too many calls.
    state.next_handle = platform::kHandleMax;
    const auto saved = platform::NotificationStore(file()).save(state);
    ASSERT_TRUE(saved) << saved.error();
    {
        auto c = make();
        EXPECT_EQ(c.schedule(kNow + 10, payload("last")), platform::kHandleMax);
        EXPECT_FALSE(c.schedule(kNow + 20, payload("none left")).has_value());
    }
    auto again = make();
    EXPECT_FALSE(again.kept_in_memory());
    EXPECT_EQ(alerts(again.pending()), std::vector<std::string>{"last"});
    // The counter that has run out is stored too, so a new start neither refuses the file nor
    // begins again at a low handle.
    EXPECT_FALSE(again.schedule(kNow + 20, payload("still none")).has_value());
}

TEST_F(Center, TemporariesLeftByASaveCutShortAreRemovedAtStart) {
    // A leftover is known by the file's own name, then ".tmp-" and six characters. "kept" has only
    // four, and the other file has the right ending but another name, so both stay.
    data_test::write_bytes(tmp.path() / "notifications.json.tmp-a1B2c3", "{\"format\": 1, \"pe");
    data_test::write_bytes(tmp.path() / "notifications.json.tmp-zzzzzz", "");
    data_test::write_bytes(tmp.path() / "notifications.json.tmp-kept", "not one of ours");
    data_test::write_bytes(tmp.path() / "other.tmp-a1B2c3", "someone else's");
    auto c = make();
    // The list also shows that merely starting, without a change, creates no notifications.json.
    EXPECT_EQ(data_test::entries(tmp.path()),
              (std::vector<std::string>{"notifications.json.tmp-kept", "other.tmp-a1B2c3"}));
}

}  // namespace
}  // namespace notify_test
