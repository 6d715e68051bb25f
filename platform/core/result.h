// What an operation that can fail gives back: its value, or the text that says why there is none.
// Every fallible operation of the project reports through these two, instead of an out-parameter
// for the reason, an optional beside a reason, or a flag beside one:
//
//     Result<std::string> read_file(...);       // the text, or why it could not be read
//     Status save(...);                         // nothing to give back: done, or why not
//
//     auto text = read_file(path, limit);
//     if (!text) return Error("cannot read " + path.string() + ": " + text.error());
//     use(*text);
//
// Both are [[nodiscard]]: a failure is never dropped by forgetting to look at it. The error text
// is written for whoever reads it (a console line, a refusal, a script's failure line) and is
// passed on as it stands or with words around it; an empty text means that nothing more than
// the failure itself is known (the caller knows what to say).
//
// A check that describes a defect of a value it is given (json_outside, selector_fault) is not an
// operation that fails: it keeps answering with the defect, or nothing.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace platform {

// A failure: the text of why. Made explicitly, so that a text is never taken for a value.
class Error {
  public:
    explicit Error(std::string message) : message_(std::move(message)) {}
    const std::string& message() const { return message_; }

  private:
    std::string message_;
};

namespace result_detail {
inline const std::string& no_error() {
    static const std::string empty;
    return empty;
}
[[noreturn]] inline void value_of_failure(const std::string& error) {
    std::fprintf(stderr, "a Result's value was taken from a failure: %s\n", error.c_str());
    std::abort();
}
}  // namespace result_detail

template <class T>
class [[nodiscard]] Result {
    static_assert(!std::is_reference_v<T> && !std::is_same_v<std::remove_cv_t<T>, Error>,
                  "a Result holds a value of its own, never an Error");

  public:
    // A value, from anything a T is made of implicitly, so `return value;` gives one.
    template <class U = T, std::enable_if_t<std::is_convertible_v<U&&, T> &&
                                                !std::is_same_v<std::decay_t<U>, Result> &&
                                                !std::is_same_v<std::decay_t<U>, Error>,
                                            int> = 0>
    Result(U&& value)  // NOLINT(google-explicit-constructor): returned as the value it is
        : state_(std::in_place_index<0>, std::forward<U>(value)) {}
    // A failure: `return Error("why");`.
    Result(Error error)  // NOLINT(google-explicit-constructor)
        : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    bool has_value() const { return ok(); }  // as std::optional says it
    explicit operator bool() const { return ok(); }

    // The value. Taking it from a failure is a fault of the program, which stops with the error
    // on standard error.
    T& operator*() & { return checked(); }
    const T& operator*() const& { return checked(); }
    T&& operator*() && { return std::move(checked()); }
    T* operator->() { return &checked(); }
    const T* operator->() const { return &checked(); }
    T& value() & { return checked(); }
    const T& value() const& { return checked(); }
    T&& value() && { return std::move(checked()); }

    // The value, or the fallback for a failure.
    template <class U>
    T value_or(U&& fallback) const& {
        return ok() ? **this : static_cast<T>(std::forward<U>(fallback));
    }
    template <class U>
    T value_or(U&& fallback) && {
        return ok() ? std::move(**this) : static_cast<T>(std::forward<U>(fallback));
    }

    // Why there is no value; empty when there is one.
    const std::string& error() const {
        const Error* e = std::get_if<1>(&state_);
        return e ? e->message() : result_detail::no_error();
    }

  private:
    T& checked() {
        if (T* v = std::get_if<0>(&state_)) return *v;
        result_detail::value_of_failure(error());
    }
    const T& checked() const {
        if (const T* v = std::get_if<0>(&state_)) return *v;
        result_detail::value_of_failure(error());
    }

    std::variant<T, Error> state_;
};

// The result of an operation with nothing to give back: done (the default), or why not.
template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(const Error& error)  // NOLINT(google-explicit-constructor): `return Error("why");`
        : error_(error.message()), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }

    // Why it failed; empty when it was done.
    const std::string& error() const { return error_; }

  private:
    std::string error_;
    bool failed_ = false;
};

using Status = Result<void>;

}  // namespace platform
