// The one-line report of an input/output failure, and the kinds the host
// gives to system error codes.
#include "platform/io_failure.h"

#include <errno.h>
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace dodar {
namespace {

// An absent part takes its punctuation with it: without a file name the leading "name: " goes, and
// without a description the trailing " (...)" goes. The first case has both parts, and each later
// case lacks one of them.
TEST(FormatIoFailureTest, LeavesOutAbsentFileNameAndDescription) {
  EXPECT_EQ(formatIoFailure(
                {"prog.kog", "openFile", IoFailureKind::NoSuchThing, "No such file or directory"}),
            "prog.kog: openFile: does not exist (No such file or directory)");
  EXPECT_EQ(formatIoFailure({std::nullopt, "DeleteFile", IoFailureKind::PermissionDenied,
                             "Operation not permitted"}),
            "DeleteFile: permission denied (Operation not permitted)");
  // OtherError reads as "failed", so the line still makes sense when it ends right after the kind.
  EXPECT_EQ(formatIoFailure({"gcc", "runProcess", IoFailureKind::OtherError, std::nullopt}),
            "gcc: runProcess: failed");
}

// The name here holds ": ", the same text that separates the parts of the report. It must come out
// verbatim, with no quotes or escapes, so the first colon in a report need not be the end of the
// file name.
TEST(FormatIoFailureTest, WritesNamesWithSpacesAndColonsUnchanged) {
  EXPECT_EQ(formatIoFailure({"my dir/a: b.zevarev.c", "writeFile", IoFailureKind::ResourceExhausted,
                             "No space left on device"}),
            "my dir/a: b.zevarev.c: writeFile: resource exhausted (No space left on device)");
}

// These texts end up in the reported line, so changing one changes what users see. The table is
// written by hand and the loop checks only its rows: a new kind needs a row here to be covered.
TEST(IoFailureKindTextTest, SpellsEveryKindAsReported) {
  const std::vector<std::pair<IoFailureKind, std::string>> table = {
      {IoFailureKind::AlreadyExists, "already exists"},
      {IoFailureKind::NoSuchThing, "does not exist"},
      {IoFailureKind::ResourceBusy, "resource busy"},
      {IoFailureKind::ResourceExhausted, "resource exhausted"},
      {IoFailureKind::EndOfFile, "end of file"},
      {IoFailureKind::IllegalOperation, "illegal operation"},
      {IoFailureKind::PermissionDenied, "permission denied"},
      {IoFailureKind::UserError, "user error"},
      {IoFailureKind::UnsatisfiedConstraints, "unsatisified constraints"},
      {IoFailureKind::SystemError, "system error"},
      {IoFailureKind::ProtocolError, "protocol error"},
      {IoFailureKind::OtherError, "failed"},
      {IoFailureKind::InvalidArgument, "invalid argument"},
      {IoFailureKind::InappropriateType, "inappropriate type"},
      {IoFailureKind::HardwareFault, "hardware fault"},
      {IoFailureKind::UnsupportedOperation, "unsupported operation"},
      {IoFailureKind::TimeExpired, "timeout"},
      {IoFailureKind::ResourceVanished, "resource vanished"},
      {IoFailureKind::Interrupted, "interrupted"},
  };
  for (const auto& [kind, text] : table) EXPECT_EQ(ioFailureKindText(kind), text);
}

// Several codes may share a kind: ENOSPC, ENOMEM and EMFILE all become ResourceExhausted. The kind
// alone therefore can't tell them apart, which is why the description is checked for each code
// too.
TEST(SystemFailureTest, GivesEachCommonErrnoItsKindAndText) {
  const std::vector<std::pair<int, IoFailureKind>> table = {
      {ENOENT, IoFailureKind::NoSuchThing},          {ENOTDIR, IoFailureKind::NoSuchThing},
      {EISDIR, IoFailureKind::InappropriateType},    {ENOSPC, IoFailureKind::ResourceExhausted},
      {ENOMEM, IoFailureKind::ResourceExhausted},    {EMFILE, IoFailureKind::ResourceExhausted},
      {EACCES, IoFailureKind::PermissionDenied},     {EPERM, IoFailureKind::PermissionDenied},
      {EROFS, IoFailureKind::PermissionDenied},      {EEXIST, IoFailureKind::AlreadyExists},
      {EBUSY, IoFailureKind::ResourceBusy},          {EINTR, IoFailureKind::Interrupted},
      {EINVAL, IoFailureKind::InvalidArgument},      {EIO, IoFailureKind::HardwareFault},
      {ETIMEDOUT, IoFailureKind::TimeExpired},       {EPIPE, IoFailureKind::ResourceVanished},
      {ENOSYS, IoFailureKind::UnsupportedOperation},
  };
  for (const auto& [code, kind] : table) {
    const IoFailure failure = systemFailure(code, "f", "openFile");
    EXPECT_EQ(failure.kind, kind) << "errno " << code;
    // The expected text comes from strerror for the same code, not from a literal, so these rows
    // hold whatever wording the C library uses.
    EXPECT_EQ(failure.description, std::string(strerror(code))) << "errno " << code;
  }
  // Joins both steps: ENOENT becomes NoSuchThing, which prints as "does not exist", and the
  // system's text follows in parentheses. Unlike the loop, this check depends on the exact English
  // wording.
  EXPECT_EQ(formatIoFailure(systemFailure(ENOENT, "prog.kog", "openFile")),
            "prog.kog: openFile: does not exist (No such file or directory)");
}

}  // namespace
}  // namespace dodar
