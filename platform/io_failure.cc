// Rendering input/output failures as one line of text.
#include "platform/io_failure.h"

namespace dodar {

// Joins the parts of a failure that are present into one line, taking the words for its kind from
// a switch. That switch has no default, so compilers can warn when a new kind is left without
// words.
const char* ioFailureKindText(IoFailureKind kind) {
  switch (kind) {
    case IoFailureKind::AlreadyExists: return "already exists";
    case IoFailureKind::NoSuchThing: return "does not exist";
    case IoFailureKind::ResourceBusy: return "resource busy";
    case IoFailureKind::ResourceExhausted: return "resource exhausted";
    case IoFailureKind::EndOfFile: return "end of file";
    case IoFailureKind::IllegalOperation: return "illegal operation";
    case IoFailureKind::PermissionDenied: return "permission denied";
    case IoFailureKind::UserError: return "user error";
    // The misspelling is part of the report format that users may match on.
    case IoFailureKind::UnsatisfiedConstraints: return "unsatisified constraints";
    case IoFailureKind::SystemError: return "system error";
    case IoFailureKind::ProtocolError: return "protocol error";
    case IoFailureKind::OtherError: return "failed";
    case IoFailureKind::InvalidArgument: return "invalid argument";
    case IoFailureKind::InappropriateType: return "inappropriate type";
    case IoFailureKind::HardwareFault: return "hardware fault";
    case IoFailureKind::UnsupportedOperation: return "unsupported operation";
    case IoFailureKind::TimeExpired: return "timeout";
    case IoFailureKind::ResourceVanished: return "resource vanished";
    case IoFailureKind::Interrupted: return "interrupted";
  }
  // Reached only by a value that is none of the enumerators, such as one cast from an integer.
  return "failed";
}

// With file "a.txt", operation "openFile", kind `NoSuchThing` and description "gone", the line is
// "a.txt: openFile: does not exist (gone)". Presence is what counts: an empty but present
// description still prints its brackets.
std::string formatIoFailure(const IoFailure& failure) {
  std::string line;
  if (failure.fileName) line += *failure.fileName + ": ";
  line += failure.operation + ": ";
  line += ioFailureKindText(failure.kind);
  if (failure.description) line += " (" + *failure.description + ")";
  return line;
}

}  // namespace dodar
