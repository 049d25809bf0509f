#!/usr/bin/env bash
# PrairieLearn's external grader runs this for every submission: it checks
# the one .kog file handed in on the cases of the question's tests/cases.txt
# and writes results.json. A results.json is always written: when there is
# nothing to grade, one that is not gradable (the student loses no attempt)
# with a word on what to hand in.
#
# GRADE_ROOT (default /grade) holds tests/ (the question's: cases.txt),
# student/ (the files handed in) and results/.
set -uo pipefail

root=${GRADE_ROOT:-/grade}
if [[ $root != /* ]]; then root=$PWD/$root; fi
cases=$root/tests/cases.txt
student=$root/student
results=$root/results
mkdir -p -- "$results"

# A JSON string of plain ASCII: anything else in a name becomes "?".
json_string() {
  printf '%s' "$1" | LC_ALL=C tr -c '\n -~' '?' | LC_ALL=C sed -e 's/\\/\\\\/g' -e 's/"/\\"/g' |
    LC_ALL=C awk 'BEGIN { printf "\"" } NR > 1 { printf "%s", "\\n" } { printf "%s", $0 }
                  END { printf "\"" }'
}

# results.json that grades nothing: SUCCEEDED is false when the grader
# itself failed, true when the submission is what cannot be graded.
not_gradable() { # not_gradable SUCCEEDED MESSAGE
  printf '{\n  "succeeded": %s,\n  "gradable": false,\n  "score": 0,\n  "message": %s,\n  "tests": []\n}\n' \
    "$1" "$(json_string "$2")" > "$results/results.json"
  exit 0
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/dodar-grader.XXXXXX") ||
  not_gradable false "The grader could not make a temporary folder. Please tell your teacher."
trap 'rm -rf -- "$scratch"' EXIT

# The .kog files handed in, in any folder but hidden ones.
programs=()
links=()
while IFS= read -r -d '' found; do
  if [[ -L $found ]]; then links+=("$found"); else programs+=("$found"); fi
done < <(find "$student" -mindepth 1 -name '.*' -prune -o -name '*.kog' \( -type f -o -type l \) -print0 2>/dev/null)

shown() { # the names handed in, one a line, as the student named them
  local name
  for name in "$@"; do printf '  %s\n' "${name#"$student"/}"; done
}
if [[ ${#links[@]} -gt 0 ]]; then
  not_gradable true "A symbolic link was handed in, not a program:
$(shown "${links[@]}")
Hand in your program itself: one file whose name ends in .kog."
fi
if [[ ${#programs[@]} -eq 0 ]]; then
  not_gradable true "No program was handed in. Hand in one file whose name ends in .kog: your robot program."
fi
if [[ ${#programs[@]} -gt 1 ]]; then
  not_gradable true "${#programs[@]} programs were handed in, and only one is graded:
$(shown "${programs[@]}")
Hand in only one file whose name ends in .kog."
fi

program=${programs[0]}
# Run from the program's folder, so that the reports name the file as the
# student did, not by the grader's folders.
cd -- "${program%/*}" || not_gradable false "The grader could not read the submitted files."
dodar --test "$cases" --format=prairielearn -- "${program##*/}" > "$scratch/results.json" \
  2> "$scratch/stderr"
status=$?
# 0: every case passed; 1: some did not, or the program does not compile
# (dodar then writes a result that is not gradable). Anything else (2 is a
# mistake in cases.txt) is the grader's fault, not the student's.
if [[ ($status -eq 0 || $status -eq 1) && -s $scratch/results.json ]]; then
  mv -f -- "$scratch/results.json" "$results/results.json"
  exit 0
fi
cat -- "$scratch/stderr"  # the output that PrairieLearn keeps with the job
not_gradable false "The grader could not check your program (dodar ended with status $status):
$(head -c 2000 -- "$scratch/stderr")
This is not your program's fault: please tell your teacher."
