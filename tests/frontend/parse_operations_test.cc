// The parsing operations alone: consumption, success and the error record
// of each, where the grammar would hide them behind its labels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/parse_operations.h"

namespace dodar::parsing {
namespace {

const std::string kName = "p.kog";
using K = MessageKind;

State start() { return {0, SourcePos(kName)}; }

// Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) about
// `"literal" + std::string` once it is inlined.
std::string entries(const Record& record) {
  std::string out = std::to_string(record.pos().column());
  out += ':';
  const ParseError error = record.toParseError();
  for (const Message& m : error.messages()) {
    out += ' ';
    out += std::to_string(static_cast<int>(m.kind));
    out += '[';
    out += m.shown();
    out += ']';
  }
  return out;
}

template <class T>
std::string outcome(const Reply<T>& reply) {
  std::string text = reply.consumed ? "consumed " : "empty ";
  text += reply.ok ? "ok " : "fail ";
  text += entries(reply.record);
  return text;
}

const auto kA = literal("ab");
const auto kX = literal("x");

TEST(Literal, FailsWhereItStartedAndCountsAMatchedFirstCharacter) {
  EXPECT_EQ(outcome(kA(Input{"ac"}, start())), "consumed fail 1: 2[\"ab\"] 0[\"c\"]");
  EXPECT_EQ(outcome(kA(Input{"a"}, start())), "consumed fail 1: 2[\"ab\"] 0[]");
  EXPECT_EQ(outcome(kA(Input{"b"}, start())), "empty fail 1: 2[\"ab\"] 0[\"b\"]");
  EXPECT_EQ(outcome(kA(Input{"abc"}, start())), "consumed ok 3:");
}

TEST(Sequence, EmptySecondStepMergesBehindTheFirstRecord) {
  // "ab" then "x" at "aby": the second fails empty, the whole is consumed,
  // positioned where the first step's record stands (after "ab").
  EXPECT_EQ(outcome(then(kA, kX)(Input{"aby"}, start())), "consumed fail 3: 2[\"x\"] 0[\"y\"]");
  // A first failure is the outcome as it is.
  EXPECT_EQ(outcome(then(kX, kA)(Input{"y"}, start())), "empty fail 1: 2[\"x\"] 0[\"y\"]");
}

TEST(Choice, TriesTheNextOnlyAfterAnEmptyFailureAndMergesRecords) {
  EXPECT_EQ(outcome(choice(kX, kA)(Input{"q"}, start())),
            "empty fail 1: 2[\"x\"] 0[\"q\"] 2[\"ab\"] 0[\"q\"]");
  EXPECT_EQ(outcome(choice(kA, kX)(Input{"ax"}, start())), "consumed fail 1: 2[\"ab\"] 0[\"x\"]");
  EXPECT_EQ(outcome(choice(backtrack(kA), kX)(Input{"ax"}, start())),
            "empty fail 1: 2[\"ab\"] 0[\"x\"] 2[\"x\"] 0[\"a\"]");
}

TEST(Backtrack, MovesAConsumedFailureBackToTheStart) {
  // The record of "x" after "ab" stands at column 3; backtracking moves it
  // to column 1 where the attempt began.
  EXPECT_EQ(outcome(backtrack(then(kA, kX))(Input{"aby"}, start())),
            "empty fail 1: 2[\"x\"] 0[\"y\"]");
}

TEST(Label, ReplacesExpectationsOfEmptyOutcomesOnly) {
  EXPECT_EQ(outcome(label(kA, "thing")(Input{"q"}, start())), "empty fail 1: 2[thing] 0[\"q\"]");
  EXPECT_EQ(outcome(label(kA, "thing")(Input{"aq"}, start())),
            "consumed fail 1: 2[\"ab\"] 0[\"q\"]");
  // An empty success keeps an empty record, and relabels a non-empty one.
  EXPECT_EQ(outcome(label(succeed(Unit{}), "thing")(Input{"q"}, start())), "empty ok 1:");
  auto letterX = charTest([](unsigned char c) { return c == 'x'; });
  EXPECT_EQ(outcome(label(notFollowedBy(letterX), "thing")(Input{"q"}, start())),
            "empty ok 1: 2[thing] 0[\"q\"]");
}

TEST(Repeat, KeepsTheRecordOfTheAttemptThatEndedIt) {
  int count = 0;
  auto many = repeat(kA, [&](auto) { ++count; });
  EXPECT_EQ(outcome(many(Input{"ababx"}, start())), "consumed ok 5: 2[\"ab\"] 0[\"x\"]");
  EXPECT_EQ(count, 2);
  EXPECT_EQ(outcome(many(Input{"x"}, start())), "empty ok 1: 2[\"ab\"] 0[\"x\"]");
  EXPECT_EQ(outcome(many(Input{"abax"}, start())), "consumed fail 3: 2[\"ab\"] 0[\"x\"]");
}

TEST(NotFollowedBy, NamesTheCharacterAtTheStart) {
  auto digit = charTest([](unsigned char c) { return c >= '0' && c <= '9'; });
  EXPECT_EQ(outcome(then(literal("a"), notFollowedBy(digit))(Input{"a7"}, start())),
            "consumed fail 2: 1[\"7\"]");
  EXPECT_EQ(outcome(notFollowedBy(digit)(Input{"x"}, start())), "empty ok 1: 0[\"x\"]");
  EXPECT_EQ(outcome(notFollowedBy(digit)(Input{""}, start())), "empty ok 1: 0[]");
}

TEST(FailAndUnexpected, FailWithoutReading) {
  EXPECT_EQ(outcome(fail("in context")(Input{"x"}, start())), "empty fail 1: 3[in context]");
  EXPECT_EQ(outcome(unexpected(Entry::plain(K::UnExpect, "it"))(Input{"x"}, start())),
            "empty fail 1: 1[it]");
}

}  // namespace
}  // namespace dodar::parsing
