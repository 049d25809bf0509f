#!/usr/bin/env bash
# The Debian package test: packs a configured and built dodar with cpack,
# has lintian check the package, unpacks it into a scratch root, and uses
# what it installed as a user would: the installed dodar compiles an example
# whose simulator must print the expected worlds, and the manual page renders
# without a warning.
# Usage: docs/tests/package_test.sh BUILD_DIR
#        (needs dpkg-dev, man-db, lintian and binutils)
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=$(cd "${1:?usage: package_test.sh BUILD_DIR}" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/dodar-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

passed=0
failed=0
check() { # check DESCRIPTION COMMAND...: one named check, reported either way
  local description=$1
  shift
  if "$@" > "$scratch/check.log" 2>&1; then
    passed=$((passed + 1))
    echo "ok      $description"
  else
    failed=$((failed + 1))
    echo "FAILED  $description"
    sed 's/^/  /' "$scratch/check.log"
  fi
}

cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$scratch/out" > "$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; exit 1; }
packages=("$scratch"/out/dodar_*.deb)
if [[ ${#packages[@]} -ne 1 || ! -f ${packages[0]} ]]; then
  echo "cpack made no single dodar_*.deb:"; ls -l "$scratch/out"; exit 1
fi
package=${packages[0]}
root=$scratch/root
dpkg-deb -x "$package" "$root"

depends_on() { dpkg-deb -f "$package" Depends | tr ',' '\n' | grep -Eq "^ *$1( |$)"; }
check "the package depends on gcc, which dodar runs" depends_on gcc
check "the package depends on the C++ runtime it links" depends_on libstdc\\+\\+6

# Errors and warnings fail the test; lintian's notes on the compiler flags a
# packager chooses (hardening, sections left by strip) are only information.
check "lintian finds no error or warning in the package" lintian --fail-on error,warning "$package"

installed_files() {
  local file
  for file in usr/bin/dodar usr/share/man/man1/dodar.1.gz \
      usr/share/doc/dodar/copyright usr/share/doc/dodar/changelog.gz \
      usr/share/doc/dodar/examples/bubble_sort.kog usr/share/doc/dodar/examples/bubble_sort.stdin \
      usr/share/doc/dodar/examples/bubble_sort.expected \
      usr/share/vim/vimfiles/syntax/zevarev.vim usr/share/vim/vimfiles/ftdetect/zevarev.vim \
      usr/share/vim/vimfiles/ftplugin/zevarev.vim usr/share/vim/vimfiles/compiler/dodar.vim \
      usr/share/emacs/site-lisp/zevarev-mode.el usr/share/dodar/vscode/package.json \
      usr/share/dodar/first_hour.pack; do
    [[ -f $root/$file ]] || { echo "missing: /$file"; return 1; }
  done
  [[ -x $root/usr/bin/dodar ]] || { echo "/usr/bin/dodar is not executable"; return 1; }
}
check "the package installs dodar, its manual page, copyright, change log, examples with \
their expectations, the first course and editor files" installed_files

# The playground page goes along once it has been built (by the wasm
# workflow, before this test in CI).
page=$(sed -n 's/^DODAR_PLAYGROUND_PAGE:FILEPATH=//p' "$build_dir/CMakeCache.txt")
if [[ -n $page && -f $page ]]; then
  holds_the_page() { cmp "$page" "$root/usr/share/dodar/zevarev-playground.html"; }
  check "the package holds the playground page that was built" holds_the_page
fi

without_symbols() {
  if readelf -S "$root/usr/bin/dodar" | grep -E '\.(symtab|debug_info)'; then
    echo "/usr/bin/dodar is not stripped"
    return 1
  fi
}
check "the packaged dodar is stripped" without_symbols

# The version that dodar prints is the package's.
version_of_package() {
  [[ $("$root/usr/bin/dodar" --version) == "dodar $(dpkg-deb -f "$package" Version)" ]]
}
check "dodar --version prints the package's version" version_of_package

# The worlds that examples/bubble_sort.expected records for its input.
expected_worlds() {
  awk '/^== run stdout/ { on = 1; next } /^== / { on = 0 } on' \
    "$source_dir/examples/bubble_sort.expected"
}
compile_installed_example() {
  mkdir "$scratch/work"
  cd "$scratch/work"
  cp "$root/usr/share/doc/dodar/examples/bubble_sort".{kog,stdin} .
  "$root/usr/bin/dodar" bubble_sort.kog
  ./bubble_sort < bubble_sort.stdin > worlds.txt
  diff -u <(expected_worlds) worlds.txt
}
check "the installed dodar compiles an installed example that runs as expected" \
  compile_installed_example

render_manual_page() {
  local warnings
  warnings=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/dodar.1.gz" 2>&1 > "$scratch/man.txt")
  [[ -z $warnings ]] || { echo "$warnings"; return 1; }
  grep -q 'EXIT STATUS' "$scratch/man.txt"
}
check "the installed manual page renders without a warning" render_manual_page

# Debian's form of a compressed page: maximal compression, no name, no time.
compressed_like_debian() {
  local page=$root/usr/share/man/man1/dodar.1.gz
  cmp <(gzip -dc "$page" | gzip -9n) "$page"
}
check "the manual page is compressed with gzip -9n" compressed_like_debian

# The manual page is dated, and names the version, by the release that the
# change log records.
manual_dated_by_release() {
  local changelog=$root/usr/share/doc/dodar/changelog.gz
  local version date
  version=$(gzip -dc "$changelog" | sed -n '1s/^dodar (\([^)]*\)).*/\1/p')
  date=$(date -u -d "$(gzip -dc "$changelog" | sed -n 's/^ -- .*  //p' | head -n 1)" +%F)
  gzip -dc "$root/usr/share/man/man1/dodar.1.gz" |
    grep -qx "\.TH DODAR 1 $date \"dodar $version\" \"User Commands\""
}
check "the manual page bears the release's date and version" manual_dated_by_release

echo "package: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
