// Input/output failures as plain values: which file, which operation, what
// kind of failure and the system's own description. One function turns such a
// value into the one-line report that dodar prints.
#pragma once

#include <optional>
#include <string>

namespace dodar {

/// The kinds of failure a report can name; `ioFailureKindText` gives the
/// printed words.
enum class IoFailureKind {
  AlreadyExists,
  NoSuchThing,
  ResourceBusy,
  ResourceExhausted,
  EndOfFile,
  IllegalOperation,
  PermissionDenied,
  UserError,
  UnsatisfiedConstraints,
  SystemError,
  ProtocolError,
  OtherError,
  InvalidArgument,
  InappropriateType,
  HardwareFault,
  UnsupportedOperation,
  TimeExpired,
  ResourceVanished,
  Interrupted,
};

/// The words printed for a kind, such as "does not exist".
const char* ioFailureKindText(IoFailureKind kind);

/// One failed input/output step.
struct IoFailure {
  /// The file involved, when one is; absent for a failure that concerns no
  /// particular file (waiting for a process, deleting the C file).
  std::optional<std::string> fileName;
  /// The step that failed, such as "openFile" or "runProcess".
  std::string operation;
  IoFailureKind kind;
  /// The system's text for the failure, when it gives one.
  std::optional<std::string> description;
};

/// `file: operation: kind (description)`, without the file part or the
/// description when they are absent; no line feed at the end.
std::string formatIoFailure(const IoFailure& failure);

}  // namespace dodar
