#!/bin/sh
# The gcc that dodar finds first on the search path in the tests and the
# benchmark (installed as "gcc" by fake_gcc.py, which describes it). It
# records its arguments, runs a case's shell lines, then does what
# DODAR_FAKE_GCC says: "record N" exits with status N, "kill" ends as killed
# by SIGKILL, "record-c" keeps a copy of the C file and compiles, "real"
# compiles. Compiling is the real compiler with -Werror appended.
record=$DODAR_FAKE_GCC_RECORD
for argument in "$@"; do printf '%s\n' "$argument"; done > "$record/argv"
if [ -n "$DODAR_FAKE_GCC_SCRIPT" ]; then
  if ! sh -e "$DODAR_FAKE_GCC_SCRIPT" "$@" < /dev/null > /dev/null 2> "$record/script-errors"; then
    mv "$record/script-errors" "$record/script-failed"
  fi
fi
case "${DODAR_FAKE_GCC:-real}" in
  kill) kill -KILL $$ ;;
  "record "*) exit "${DODAR_FAKE_GCC#record }" ;;
  record-c) [ $# -eq 0 ] || cp "$1" "$record/c-file" ;;
esac
PATH=$DODAR_FAKE_GCC_PATH
export PATH
exec "$DODAR_FAKE_GCC_REAL" "$@" -Werror
