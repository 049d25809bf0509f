// Blanks, tokens, names and the end of input, composed from the parsing
// operations. The compositions are written once, as static recognisers.
#include "frontend/lexical_rules.h"

#include "frontend/char_class.h"

namespace dodar::lexical {

using namespace parsing;

namespace {

/// The value of A replaced by the text it consumed.
template <class A>
auto spanOf(A a) {
  return [a](const Input& in, const State& s) -> Reply<std::string_view> {
    auto reply = a(in, s);
    std::string_view span = reply.ok ? in.text.substr(s.offset, reply.state.offset - s.offset)
                                     : std::string_view();
    return {reply.consumed, reply.ok, span, reply.state, std::move(reply.record)};
  };
}

const auto kSpaceChar = label(charTest(isBlankChar), "space");
const auto kNameStart = charTest(isNameStart);
const auto kNameChar = charTest(isNameChar);

// The rest of a block comment after "/*": everything up to and including the
// first "*/". Written as a loop, it is the recursion
//   rest = (backtrack("*/"), then succeed) or else (any character, then rest)
// unrolled: each round tries "*/" and otherwise reads one character, and at
// the end of the input both alternatives fail there.
Reply<Unit> commentRest(const Input& in, const State& s) {
  State at = s;
  for (;;) {
    if (in.text.substr(at.offset, 2) == "*/") {
      State next{at.offset + 2, updatePosString(at.pos, "*/")};
      return {true, true, {}, next, Record(next.pos)};
    }
    if (at.offset >= in.text.size()) {
      Record record(at.pos, Entry::quotedText(MessageKind::Expect, "*/"));
      record.push(Entry::plain(MessageKind::SysUnExpect, ""));
      record.push(Entry::plain(MessageKind::SysUnExpect, ""));
      return {at.offset != s.offset, false, {}, s, std::move(record)};
    }
    at = {at.offset + 1, updatePosChar(at.pos, static_cast<unsigned char>(in.text[at.offset]))};
  }
}

const auto kLineComment =
    then(backtrack(literal("//")), skipMany(charTest([](unsigned char c) { return c != '\n'; })));
const auto kBlockComment = then(backtrack(literal("/*")), commentRest);
const auto kBlankItem =
    label(choice(map(kSpaceChar, [](const char*) { return Unit{}; }), kLineComment, kBlockComment),
          "");
const auto kSkipBlanks = skipMany(kBlankItem);

// Fails without reading, naming the whole word found where a token was
// expected; adds nothing when no word starts here.
const auto kUnexpectedWord = backtrack(bind(
    label(backtrack(spanOf(then(kNameChar, skipMany(kNameChar)))), ""), [](std::string_view word) {
      return unexpected<std::string_view>(Entry::quotedText(MessageKind::UnExpect, word));
    }));

const auto kFailsEmpty = [](const Input&, const State& s) -> Reply<const char*> {
  return emptyFailure<const char*>(s, Record(s.pos));
};

const auto kLexName =
    label(thenSkip(backtrack(spanOf(then(kNameStart, skipMany(kNameChar)))), kSkipBlanks), "name");

const auto kEndOfInput = label(notFollowedBy(anyChar()), "end of input");

}  // namespace

Reply<Unit> skipBlanks(const Input& in, const State& s) { return kSkipBlanks(in, s); }

Reply<std::string_view> lexToken(std::string_view token, const Input& in, const State& s) {
  auto proper = [token](const Input& in, const State& s) {
    auto matched = label(literal(token), token);
    if (isNameStart(static_cast<unsigned char>(token.front()))) {
      return backtrack(then(then(matched, label(notFollowedBy(kNameChar), "")), succeed(token)))(in,
                                                                                                 s);
    }
    return backtrack(then(then(matched, label(notFollowedBy(kFailsEmpty), "")), succeed(token)))(in,
                                                                                                 s);
  };
  return choice(thenSkip(proper, kSkipBlanks), kUnexpectedWord)(in, s);
}

Reply<std::string_view> lexTokenOr(std::string_view text, std::string_view context, const Input& in,
                                   const State& s) {
  return choice(token(text), fail<std::string_view>(context))(in, s);
}

Reply<std::string_view> lexName(const Input& in, const State& s) { return kLexName(in, s); }

Reply<Unit> endOfInput(const Input& in, const State& s) { return kEndOfInput(in, s); }

}  // namespace dodar::lexical
