// The run-time error codes every program ends with, and a small result that
// carries such a code together with a sentence saying why, up to the layer
// that decides what the error means (refuse a file, tell the sysop, end the
// program).
#pragma once

#include <optional>
#include <string>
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

// Success (code 0), or a run-time error code and its reason.
struct Status {
  int code = 0;
  std::string reason;

  static Status Ok() { return {}; }
  static Status Error(int code, std::string reason) { return {code, std::move(reason)}; }
  bool ok() const { return code == 0; }
  explicit operator bool() const { return ok(); }
};

// A value, or the Status that says why there is none.
template <typename T>
class Result {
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

}  // namespace cts
