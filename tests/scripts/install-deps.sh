#!/bin/bash
# tools/install-deps, copied into a folder whose path has a blank, with package lists of its
# own and apt-get and sudo replaced by a log of what they are asked: it asks for exactly the
# packages not installed, and fails when a list cannot be read.
#
#   install-deps.sh INSTALL-DEPS
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

tools="$work/a folder/tools"
mkdir -p "$tools/packages" "$work/bin"
cp "$1" "$tools/install-deps"
# bash is installed wherever this runs.
printf '# build\nbash\nkuvo-absent-build\n' >"$tools/packages/build"
printf '# test\nkuvo-absent-test\nbash\n' >"$tools/packages/test"
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
printf '#!/bin/sh\necho "$*" >>"%s"\n' "$work/apt-get.log" >"$work/bin/apt-get"
chmod +x "$work/bin/sudo" "$work/bin/apt-get"

# What one run asks apt-get to install, from the folder itself and from elsewhere.
installs() {
    rm -f "$work/apt-get.log"
    (cd "$1" && PATH="$work/bin:$PATH" "$2" "${@:3}" >/dev/null) || fail "install-deps ${*:3} failed in $1"
    grep '^install' "$work/apt-get.log" | grep -oE 'kuvo-[a-z-]+' | tr '\n' ' ' || true
}
for from in "$work/a folder" /; do
    for args in "" "--test" "--test kuvo-absent-named"; do
        case $args in
        "") want="kuvo-absent-build " ;;
        --test) want="kuvo-absent-build kuvo-absent-test " ;;
        *) want="kuvo-absent-build kuvo-absent-test kuvo-absent-named " ;;
        esac
        script=tools/install-deps
        [ "$from" = / ] && script="$tools/install-deps"
        # shellcheck disable=SC2086 # the arguments, or none
        got=$(installs "$from" "$script" $args)
        [ "$got" = "$want" ] || fail "install-deps $args from $from asked for \"$got\", not \"$want\""
    done
done

rm "$tools/packages/test"
if (cd "$work/a folder" && PATH="$work/bin:$PATH" tools/install-deps --test) 2>/dev/null; then
    fail "install-deps --test succeeded without a test list"
fi
echo PASS
