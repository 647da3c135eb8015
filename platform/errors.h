#pragma once
// The exception types every layer raises. The OS back ends turn their failures into these,
// so callers and tests see the same types and messages on every build.
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A file that is readable but is not what the reader expects.
class EParserError : public Exception {
public:
  using Exception::Exception;
};

// A file that cannot be opened.
class EFOpenError : public Exception {
public:
  using Exception::Exception;
};

// A stream that ends before the bytes asked for.
class EReadError : public Exception {
public:
  using Exception::Exception;
};

// An operating-system call that reported failure; carries the OS error code.
class EOSError : public Exception {
public:
  EOSError(unsigned code, const std::string &message)
      : Exception("System Error. Code: " + std::to_string(code) + ".\n" + message), code_(code) {}
  unsigned Code() const noexcept { return code_; }

private:
  unsigned code_;
};

// A value that cannot be converted, such as a date-time outside the calendar.
class EConvertError : public Exception {
public:
  using Exception::Exception;
};
