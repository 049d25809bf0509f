// errno as a failure's kind and the system's text. Each failing call's
// errno is taken right after it, before anything else can change it.
#include <errno.h>
#include <string.h>

#include "platform/platform.h"

namespace dodar {

namespace {

// Works on the number passed in, not on errno itself, so later calls cannot change the outcome; a
// code without a case becomes OtherError.
IoFailureKind kindOfErrno(int code) {
  switch (code) {
    case EEXIST: return IoFailureKind::AlreadyExists;
    case ENOTEMPTY: return IoFailureKind::UnsatisfiedConstraints;
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
    case ESRCH:
    case ECHILD: return IoFailureKind::NoSuchThing;
    case EBUSY:
    case ETXTBSY:
    case EDEADLK: return IoFailureKind::ResourceBusy;
    case ENOSPC:
    case ENOMEM:
    case EMFILE:
    case ENFILE:
    case EDQUOT:
    case EFBIG:
    case EMLINK:
    case E2BIG:
    // EWOULDBLOCK is the same number on Linux, so a case of its own beside this one would not
    // compile there.
    case EAGAIN:
    case ENOBUFS: return IoFailureKind::ResourceExhausted;
    case EACCES:
    case EPERM:
    case EROFS: return IoFailureKind::PermissionDenied;
    // PosixPlatform::readFileWith passes this code itself after fstat, because opening a folder
    // read-only succeeds.
    case EISDIR:
    case ENOEXEC: return IoFailureKind::InappropriateType;
    case EINVAL:
    case EBADF:
    case ENAMETOOLONG:
    // Links that O_NOFOLLOW refuses are normally reported through notAFileOfItsOwn; a loop of
    // links met by a plain readFile arrives here.
    case ELOOP:
    case EFAULT: return IoFailureKind::InvalidArgument;
    case EIO: return IoFailureKind::HardwareFault;
    case EINTR: return IoFailureKind::Interrupted;
    case ENOSYS:
    case EOPNOTSUPP:
    case EXDEV:
    case ESPIPE: return IoFailureKind::UnsupportedOperation;
    case ETIMEDOUT: return IoFailureKind::TimeExpired;
    case EPIPE:
    case ECONNRESET:
    case ENOLINK: return IoFailureKind::ResourceVanished;
    case EPROTO:
    case EPROTONOSUPPORT: return IoFailureKind::ProtocolError;
    default: return IoFailureKind::OtherError;
  }
}

}  // namespace

IoFailure systemFailure(int errorCode, std::optional<std::string> fileName, std::string operation) {
  // strerror may reuse its buffer on the next call, so the text is copied into a string. EISDIR,
  // for example, yields InappropriateType plus the system's wording.
  return IoFailure{std::move(fileName), std::move(operation), kindOfErrno(errorCode),
                   std::string(::strerror(errorCode))};
}

}  // namespace dodar
