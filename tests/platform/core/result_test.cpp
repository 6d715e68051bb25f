// The result type every fallible operation returns: a value or the text of a failure, never both,
// never one taken for the other.
#include "platform/core/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using platform::Error;
using platform::Result;
using platform::Status;

// A text is a value and an Error a failure, whichever type holds them; nothing else turns into
// either by accident (a bare text into a Status, a nullopt into anything, a failure into a flag).
static_assert(std::is_convertible_v<std::string, Result<std::string>>);
// C++ does not chain two user-defined conversions implicitly, so Result has to accept a const
// char* directly; returning "{}" from text_or_failure relies on it.
static_assert(std::is_convertible_v<const char*, Result<std::string>>);
static_assert(std::is_convertible_v<Error, Result<std::string>>);
static_assert(!std::is_convertible_v<std::string, Status>);
static_assert(!std::is_convertible_v<const char*, Status>);
// A failure has to be spelled out as Error(...), so a plain text returned as a Result<std::string>
// stays a value.
static_assert(!std::is_convertible_v<std::string, Error>);
static_assert(!std::is_convertible_v<std::nullopt_t, Result<int>>);
static_assert(!std::is_convertible_v<std::nullopt_t, Status>);
// With an implicit conversion to bool, a Result<int> holding 7 could slip into an int as 1.
static_assert(!std::is_convertible_v<Result<int>, bool>);
static_assert(!std::is_convertible_v<Status, bool>);
static_assert(std::is_constructible_v<bool, Status>);  // `if (status)` still reads

// Counts how a value travels: a returned local is moved into its Result, never copied.
struct Counted {
    Counted() = default;
    // Both constructors carry the other's counts along, so the final object tells of its whole
    // journey and not just the last step.
    Counted(const Counted& other) : copies(other.copies + 1), moves(other.moves) {}
    Counted(Counted&& other) noexcept : copies(other.copies), moves(other.moves + 1) {}
    int copies = 0;
    int moves = 0;
};

Result<Counted> make_counted() {
    Counted local;
    // The local's type differs from the return type, so it cannot be built in place; it is treated
    // as an rvalue, which lets Result move it in.
    return local;
}

Result<std::string> text_or_failure(bool fail) {
    if (fail) return Error("cannot read settings.json: no such file");
    return "{}";
}

struct Base {
    // The object is a Derived deleted through a unique_ptr<Base>, which is undefined behaviour
    // unless this destructor is virtual.
    virtual ~Base() = default;
    virtual int id() const { return 1; }
};
struct Derived : Base {
    int id() const override { return 2; }
};

Result<std::unique_ptr<Base>> make_derived() {
    // Here unique_ptr<Derived> has to become unique_ptr<Base> inside the Result in a single
    // implicit step, without a copy.
    return std::make_unique<Derived>();
}

TEST(Result, HoldsAValueOrAFailureNeverBoth) {
    const Result<std::string> value = text_or_failure(false);
    ASSERT_TRUE(value.ok());
    EXPECT_TRUE(value.has_value());
    EXPECT_TRUE(static_cast<bool>(value));
    EXPECT_EQ(*value, "{}");
    EXPECT_EQ(value->size(), 2u);
    EXPECT_EQ(value.value(), "{}");
    // Asking a success for its error is allowed and gives an empty text.
    EXPECT_EQ(value.error(), "");

    const Result<std::string> failure = text_or_failure(true);
    EXPECT_FALSE(failure.ok());
    EXPECT_FALSE(failure.has_value());
    EXPECT_FALSE(static_cast<bool>(failure));
    EXPECT_EQ(failure.error(), "cannot read settings.json: no such file");
    EXPECT_EQ(failure.value_or("fallback"), "fallback");
    EXPECT_EQ(value.value_or("fallback"), "{}");
}

TEST(Result, AnEmptyTextIsAValueAndAnEmptyErrorAFailure) {
    const Result<std::string> empty_text = std::string();
    EXPECT_TRUE(empty_text.ok());
    const Result<std::string> bare_failure = Error("");
    EXPECT_FALSE(bare_failure.ok());
    // This is the same text a success gives, so only ok() tells the two apart, never an empty
    // error().
    EXPECT_EQ(bare_failure.error(), "");
}

TEST(Result, ValuesMoveInAndOut) {
    const Result<Counted> counted = make_counted();
    ASSERT_TRUE(counted);
    EXPECT_EQ(counted->copies, 0);

    // Move-only values, made as a derived type and held as their base.
    Result<std::unique_ptr<Base>> made = make_derived();
    ASSERT_TRUE(made);
    // An id of 2 shows that the Derived object itself is still behind the base pointer.
    EXPECT_EQ((*made)->id(), 2);
    // Dereferencing the Result as an rvalue yields the pointer as an rvalue; from an lvalue this
    // would need a copy, which unique_ptr does not have.
    std::unique_ptr<Base> taken = *std::move(made);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->id(), 2);

    Result<std::vector<int>> numbers = std::vector<int>{1, 2, 3};
    const std::vector<int> kept = std::move(numbers).value_or(std::vector<int>{});
    EXPECT_EQ(kept, (std::vector<int>{1, 2, 3}));
}

TEST(Result, AFailureCopiesWithItsText) {
    const Result<int> failure = Error("port 0 refused");
    const Result<int> copy = failure;  // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_FALSE(copy.ok());
    EXPECT_EQ(copy.error(), "port 0 refused");
    Result<int> assigned = 7;
    EXPECT_EQ(*assigned, 7);
    // The target holds 7 at this point, so the assignment has to replace a value with a failure,
    // not just one text with another.
    assigned = failure;
    EXPECT_FALSE(assigned.ok());
    EXPECT_EQ(assigned.error(), "port 0 refused");
}

TEST(Status, IsDoneUnlessGivenAnError) {
    const Status done;
    EXPECT_TRUE(done.ok());
    EXPECT_TRUE(static_cast<bool>(done));
    EXPECT_EQ(done.error(), "");

    const Status failed = Error("cannot write notifications.json: No space left on device");
    EXPECT_FALSE(failed.ok());
    EXPECT_FALSE(static_cast<bool>(failed));
    EXPECT_EQ(failed.error(), "cannot write notifications.json: No space left on device");

    Status later;
    later = failed;
    EXPECT_FALSE(later.ok());
    // Going back to success must also drop the old text, which the empty error() below confirms.
    later = Status();
    EXPECT_TRUE(later.ok());
    EXPECT_EQ(later.error(), "");
}

TEST(ResultDeathTest, TakingTheValueOfAFailureStopsNamingIt) {
    // The threadsafe style runs the test binary afresh for each death check instead of continuing
    // in a bare fork, which matters if other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Result<int> failure = Error("the boundary file cannot be read");
    // EXPECT_DEATH matches its pattern against the child's stderr, so the failure's own text has
    // to be printed before the process ends. The three checks cover value(), * and ->.
    EXPECT_DEATH((void)failure.value(), "the boundary file cannot be read");
    EXPECT_DEATH((void)*failure, "the boundary file cannot be read");
    const Result<std::string> text = Error("settings.json is not a JSON object");
    EXPECT_DEATH((void)text->size(), "settings.json is not a JSON object");
}

}  // namespace
