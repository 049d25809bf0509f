// The parsing operations from which every recogniser of the parser is built.
//
// A recognition step starts from a parser state and ends with an outcome of
// two independent facts: whether it consumed input, and whether it succeeded
// (with a value and a new state) or failed. Either way it carries an error
// record: on failure what went wrong, on success what else could have been
// accepted where it stopped, which a later failure at the same place reports
// too. The operations below fix both facts and the record exactly; nothing
// else may read input, and only `backtrack` turns a consumed failure back into
// an empty one.
//
// A recogniser is any callable `(const Input&, const State&) -> Reply<T>`.
#pragma once

#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/source_pos.h"
#include "frontend/error_record.h"

namespace dodar::parsing {

/// The source text being parsed.
struct Input {
  std::string_view text;
};

/// Where the parser stands: the offset of the next character and its position.
struct State {
  size_t offset;
  SourcePos pos;
};

template <class T>
struct Reply {
  bool consumed;
  bool ok;
  T value;
  State state;  // meaningful on success only
  Record record;
};

struct Unit {};

template <class P>
using ValueOf =
    decltype(std::declval<P>()(std::declval<const Input&>(), std::declval<const State&>()).value);

template <class T>
Reply<T> emptyFailure(const State& at, Record record) {
  return {false, false, T{}, at, std::move(record)};
}

// --- Primitive recognisers -------------------------------------------------

/// One character satisfying `accepts`; its value points at the character.
template <class Pred>
auto charTest(Pred accepts) {
  return [accepts](const Input& in, const State& s) -> Reply<const char*> {
    if (s.offset >= in.text.size()) {
      return emptyFailure<const char*>(s,
                                       Record(s.pos, Entry::plain(MessageKind::SysUnExpect, "")));
    }
    const char* c = in.text.data() + s.offset;
    if (!accepts(static_cast<unsigned char>(*c))) {
      return emptyFailure<const char*>(s, Record(s.pos, Entry::quotedText(MessageKind::SysUnExpect,
                                                                          {c, 1})));
    }
    State next{s.offset + 1, updatePosChar(s.pos, static_cast<unsigned char>(*c))};
    return {true, true, c, next, Record(next.pos)};
  };
}

inline auto anyChar() {
  return charTest([](unsigned char) { return true; });
}

/// The text `s` (not empty, and living as long as the parser). A failure is
/// reported where the literal started, naming the first character that
/// differs; it counts as consumed when the first character matched.
inline auto literal(std::string_view s) {
  return [s](const Input& in, const State& st) -> Reply<std::string_view> {
    size_t i = 0;
    while (i < s.size() && st.offset + i < in.text.size() && in.text[st.offset + i] == s[i]) ++i;
    if (i == s.size()) {
      State next{st.offset + i, updatePosString(st.pos, s)};
      return {true, true, s, next, Record(next.pos)};
    }
    Record record(st.pos, Entry::quotedText(MessageKind::Expect, s));
    if (st.offset + i < in.text.size()) {
      record.push(Entry::quotedText(MessageKind::SysUnExpect, in.text.substr(st.offset + i, 1)));
    } else {
      record.push(Entry::plain(MessageKind::SysUnExpect, ""));
    }
    return {i > 0, false, {}, st, std::move(record)};
  };
}

template <class T>
auto succeed(T value) {
  return [value](const Input&, const State& s) -> Reply<T> {
    return {false, true, value, s, Record(s.pos)};
  };
}

/// The current state as a value (its position is what callers want).
inline auto position() {
  return [](const Input&, const State& s) -> Reply<State> {
    return {false, true, s, s, Record(s.pos)};
  };
}

/// Fails without reading, naming `entry` (an `UnExpect` text) as unexpected.
template <class T = Unit>
auto unexpected(Entry entry) {
  return [entry](const Input&, const State& s) -> Reply<T> {
    return emptyFailure<T>(s, Record(s.pos, entry));
  };
}

/// Fails without reading, with the free text `message`.
template <class T = Unit>
auto fail(std::string_view message) {
  return [message](const Input&, const State& s) -> Reply<T> {
    return emptyFailure<T>(s, Record(s.pos, Entry::plain(MessageKind::Message, message)));
  };
}

// --- Combining outcomes ----------------------------------------------------
// These apply the rules to outcomes that have already been computed, so that
// a parser that keeps its own stack (for nested blocks) combines its steps by
// exactly the same rules as the combinators below.

/// The outcome of "first, then second", where `second` ran from where
/// `first` succeeded.
template <class A, class B>
Reply<B> sequenceOutcome(const Reply<A>& first, Reply<B> second) {
  if (second.consumed) return second;
  second.consumed = first.consumed;
  Record merged = first.record;
  second.record = std::move(merged.merge(second.record));
  return second;
}

/// The outcome of "first or else second", where `first` failed without
/// consuming and `second` ran from the same state.
template <class A, class B>
Reply<B> choiceOutcome(const Reply<A>& first, Reply<B> second) {
  if (second.consumed) return second;
  Record merged = first.record;
  second.record = std::move(merged.merge(second.record));
  return second;
}

/// The outcome with the label applied to an outcome that consumed nothing.
template <class T>
Reply<T> labelOutcome(Reply<T> reply, std::string_view label) {
  if (reply.consumed) return reply;
  if (!reply.ok || !reply.record.empty()) reply.record.expect(label);
  return reply;
}

/// A consumed failure turned into an empty one at the starting state.
template <class T>
Reply<T> backtrackOutcome(Reply<T> reply, const State& start) {
  if (reply.consumed && !reply.ok) {
    reply.consumed = false;
    reply.record.setPos(start.pos);
  }
  return reply;
}

// --- Combinators -----------------------------------------------------------

/// A, then the recogniser that `next(value of A)` returns.
template <class A, class F>
auto bind(A a, F next) {
  return [a, next](const Input& in, const State& s) {
    auto first = a(in, s);
    using Second = decltype(next(first.value)(in, first.state));
    if (!first.ok) return Second{first.consumed, false, {}, s, std::move(first.record)};
    auto second = next(first.value)(in, first.state);
    return sequenceOutcome(first, std::move(second));
  };
}

/// A, then B, keeping B's value.
template <class A, class B>
auto then(A a, B b) {
  return bind(a, [b](const auto&) { return b; });
}

/// A, then B, keeping A's value.
template <class A, class B>
auto thenSkip(A a, B b) {
  return bind(a, [b](const auto& value) {
    return [b, value](const Input& in, const State& s) {
      auto reply = b(in, s);
      return Reply<std::decay_t<decltype(value)>>{reply.consumed, reply.ok, value, reply.state,
                                                  std::move(reply.record)};
    };
  });
}

/// A's value mapped by f.
template <class A, class F>
auto map(A a, F f) {
  return [a, f](const Input& in, const State& s) {
    auto reply = a(in, s);
    using T = decltype(f(reply.value));
    if (!reply.ok) return Reply<T>{reply.consumed, false, {}, s, std::move(reply.record)};
    return Reply<T>{reply.consumed, true, f(reply.value), reply.state, std::move(reply.record)};
  };
}

/// A, or else B when A failed without consuming.
template <class A, class B>
auto choice(A a, B b) {
  return [a, b](const Input& in, const State& s) {
    auto first = a(in, s);
    if (first.consumed || first.ok) return first;
    return choiceOutcome(first, b(in, s));
  };
}

template <class A, class B, class C, class... Rest>
auto choice(A a, B b, C c, Rest... rest) {
  return choice(choice(a, b), c, rest...);
}

template <class A>
auto backtrack(A a) {
  return [a](const Input& in, const State& s) { return backtrackOutcome(a(in, s), s); };
}

template <class A>
auto label(A a, std::string_view name) {
  return [a, name](const Input& in, const State& s) { return labelOutcome(a(in, s), name); };
}

/// Zero or more A, calling `collect(value)` for each. Ends at the first
/// attempt that fails without consuming, whose record it keeps; a consumed
/// failure fails the whole repetition.
template <class A, class Collect>
auto repeat(A a, Collect collect) {
  return [a, collect](const Input& in, const State& s) -> Reply<Unit> {
    State at = s;
    bool consumed = false;
    for (;;) {
      auto attempt = a(in, at);
      if (!attempt.ok) {
        if (attempt.consumed) return {true, false, {}, s, std::move(attempt.record)};
        return {consumed, true, {}, at, std::move(attempt.record)};
      }
      // Every repeated recogniser reads input when it succeeds.
      consumed = true;
      collect(attempt.value);
      at = attempt.state;
    }
  };
}

template <class A>
auto skipMany(A a) {
  return repeat(a, [](const auto&) {});
}

/// Succeeds without reading when A fails without reading; fails, naming the
/// character A read as unexpected, when A succeeds. A reads one character.
template <class A>
auto notFollowedBy(A a) {
  return backtrack(
      choice(bind(a,
                  [](const char* c) {
                    return unexpected(Entry::quotedText(MessageKind::UnExpect, {c, 1}));
                  }),
             succeed(Unit{})));
}

}  // namespace dodar::parsing
