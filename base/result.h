// The run-time error codes every program ends with, and a small result that
// carries such a code together with a sentence saying why, up to the layer
// that decides what the error means (refuse a file, tell the sysop, end the
// program).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace cts {

// Run-time error codes, used as exit codes.
constexpr int kErrFileNotFound = 2;
constexpr int kErrPathNotFound = 3;
constexpr int kErrAccessDenied = 5;
constexpr int kErrDiskRead = 100;
constexpr int kErrDiskWrite = 101;
constexpr int kErrFileNotOpen = 103;
constexpr int kErrInvalidNumeric = 106;

// Success (code 0), or a run-time error code and its reason. A failure of
// the system carries the system's error number too (ENOSPC for a full disk,
// EIO for a disk that failed), so that the layer that tells the sysop can
// name the real cause. Never dropped unlooked-at.
struct [[nodiscard("a failure must be handled or passed on")]] Status {
  int code = 0;
  std::string reason;
  int system_error = 0;

  static Status Ok() { return {}; }
  static Status Error(int code, std::string reason, int system_error = 0) {
    return {code, std::move(reason), system_error};
  }
  bool ok() const { return code == 0; }
  explicit operator bool() const { return ok(); }
  // The same failure, its reason led by what was being done ("cannot write X").
  Status Within(std::string_view doing) const {
    if (ok()) return *this;
    return {code, std::string(doing) + (reason.empty() ? "" : ": " + reason), system_error};
  }
};

// A value, or the Status that says why there is none.
template <typename T>
class [[nodiscard("a failure must be handled or passed on")]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: a value converts
  Result(Status error) : status_(std::move(error)) {}  // NOLINT: so does an error

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Status& status() const { return status_; }
  int code() const { return status_.code; }
  const std::string& reason() const { return status_.reason; }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  std::optional<T> value_;
  Status status_;
};

inline const Status& FailureOf(const Status& s) { return s; }
template <typename T>
const Status& FailureOf(const Result<T>& r) {
  return r.status();
}

}  // namespace cts

// Returns the failure of a Status (or the Status of a failed Result) from the
// function it is used in; goes on when it succeeded.
#define CTS_TRY(expr)                                           \
  do {                                                          \
    if (auto cts_try_result_ = (expr); !cts_try_result_.ok())   \
      return ::cts::FailureOf(cts_try_result_);                 \
  } while (0)
