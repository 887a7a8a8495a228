#!/usr/bin/env bash
# Checks a manual page against the program's --help text:
#   scripts/check-man.sh PROGRAM PAGE
# every option word the help names (-x, --long, and crandelvox's option
# letters) is in the page, the page has the usual sections, one entry per
# exit status the help lists, and groff reads it without a warning.
set -uo pipefail
program=$1 page=$2
help=$("$program" --help 2>&1)
# The page as text: roff's \- and font changes removed.
text=$(sed 's/\\-/-/g; s/\\f[BIR]//g; s/\\e/\\/g; s/^\\&//' "$page")
fail=0
missing() { echo "$page: $*"; fail=1; }

for o in $(grep -oE '(^|[][ ,(|"])--?[A-Za-z][A-Za-z0-9-]*' <<<"$help" | sed 's/^[][ ,(|"]//' | sort -u); do
    grep -qE -- "(^|[^A-Za-z0-9-])$o([^A-Za-z0-9-]|$)" <<<"$text" || missing "option $o of --help is missing"
done
options=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' <<<"$text")
for letter in $(grep -E '^ +[a-z]( \(or [a-z]\))?  ' <<<"$help" | sed -E 's/^ +([a-z])( \(or ([a-z])\))?  .*/\1 \3/'); do
    grep -qE "(^| )$letter( |$|\))" <<<"$(grep -A1 '^\.TP' <<<"$options" | grep -v '^\.TP')" ||
        missing "option letter $letter of --help is not an entry of OPTIONS"
done
for section in NAME SYNOPSIS DESCRIPTION; do
    grep -q "^\.SH $section" <<<"$text" || missing "no $section section"
done
if grep -qE '^ +-' <<<"$help"; then
    grep -q '^\.SH OPTIONS' <<<"$text" || missing "no OPTIONS section"
fi
# The exit statuses: "Exit status: 10 satisfiable, 20 unsatisfiable." or one
# "CODE meaning" a line below it, up to a full stop or a blank line.
exit_block=$(awk '/^Exit status:/ { on = 1 } on { print } on && (/\.[ \t]*$/ || /^[ \t]*$/) { exit }' <<<"$help")
if [[ -n $exit_block ]]; then
    statuses=$(sed -n '/^\.SH EXIT STATUS/,/^\.SH /p' <<<"$text")
    for code in $(sed 's/^Exit status:/,/' <<<"$exit_block" | grep -oE '(^[[:space:]]*|, *)[0-9]+ ' | grep -oE '[0-9]+'); do
        grep -qx "\.B $code" <<<"$statuses" || missing "exit status $code is not in EXIT STATUS"
    done
fi
if command -v groff >/dev/null; then
    warnings=$(groff -man -ww -z "$page" 2>&1)
    [[ -z $warnings ]] || missing "groff: $warnings"
fi
[[ $fail -eq 0 ]] && echo "$page: every option and exit status of --help is in the page"
exit $fail
