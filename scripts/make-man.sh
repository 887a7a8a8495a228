#!/usr/bin/env bash
# Writes the manual page of a program from its own --help text, so the page
# cannot drift from the options the program takes:
#   scripts/make-man.sh PROGRAM NAME VERSION EXTRA OUT
# writes OUT (NAME.1) whole or not at all.
# The usage lines become the synopsis, the option lines (indented lines that
# start with an option; a header row "option default range meaning" names the
# columns of a table) the OPTIONS section, "Exit status: CODE meaning, ..."
# the EXIT STATUS section and every other line the description. EXTRA, when
# it exists, adds what --help does not say: a first line "NAME: summary" for
# the NAME line, then the examples, where a line "$ command" is a command and
# other lines explain the command that follows.
set -euo pipefail
[[ $# -eq 5 ]] || { echo "usage: scripts/make-man.sh PROGRAM NAME VERSION EXTRA OUT" >&2; exit 2; }
program=$1 name=$2 version=$3 extra=$4 out=$5
help=$("$program" --help 2>&1 || true)
[[ -n $help ]] || { echo "$program --help printed nothing" >&2; exit 1; }
[[ -f $extra ]] || extra=/dev/null

awk -v name="$name" -v version="$version" -v extra="$extra" '
# roff: a backslash is \e, a line may not start with a dot or a quote.
function esc(s) { gsub(/\\/, "\\e", s); return s }
function line(s) { s = esc(s); if (s ~ /^[.\047]/) s = "\\&" s; return s }
function opt(s) { s = esc(s); gsub(/-/, "\\-", s); return s }
function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
# An option term: the option in bold, each argument word after it in italics.
function term(t,   n, w, i, out) {
    n = split(t, w, / +/)
    for (i = 1; i <= n; i++) {
        if (w[i] ~ /^-/ || i == 1 || w[i] ~ /^\(or$/ || w[i] ~ /^[a-z]\)$/) out = out (i > 1 ? " " : "") "\\fB" opt(w[i]) "\\fR"
        else out = out " \\fI" esc(w[i]) "\\fR"
    }
    return out
}
function flush_option() {
    if (cur_term != "") { nopt++; oterm[nopt] = cur_term; odesc[nopt] = trim(cur_desc) }
    cur_term = ""; cur_desc = ""
}
function text(s) { desc = desc s "\n" }
BEGIN { mode = "text"; header = 0 }
{
    raw = $0
    if (raw ~ /^[ \t]*$/) {
        flush_option(); mode = "text"
        if (desc != "" && desc !~ /\n\.PP\n$/) text(".PP")
        next
    }
    if (raw ~ /^[Uu]sage: */) {
        flush_option(); mode = "usage"
        s = raw; sub(/^[Uu]sage: */, "", s); nsyn++; syn[nsyn] = s; next
    }
    if (mode == "usage" && raw ~ /^[ \t]/) {
        s = trim(raw)
        if (index(s, name) == 1 || s ~ /^mpirun /) { nsyn++; syn[nsyn] = s } else syn[nsyn] = syn[nsyn] " " s
        next
    }
    if (mode == "exit") {
        # A line that starts with a number starts the next status (a list
        # of "CODE meaning" lines under "Exit status:").
        t = trim(raw); exitText = exitText (t ~ /^[0-9]+ / ? ", " : " ") t
        if (raw ~ /\.[ \t]*$/) mode = "text"
        next
    }
    if (raw ~ /^Exit status: */) {
        flush_option(); s = raw; sub(/^Exit status: */, "", s); exitText = s
        mode = raw ~ /\.[ \t]*$/ ? "text" : "exit"; next
    }
    # A table header: the columns of the option rows below it.
    if (raw ~ /^ +option +default +range +meaning *$/) {
        header = 1; cDefault = index(raw, "default"); cRange = index(raw, "range"); cMeaning = index(raw, "meaning"); next
    }
    indent = match(raw, /[^ ]/) - 1
    s = trim(raw)
    isOption = indent > 0 && (s ~ /^-[A-Za-z-]/ || s ~ /^[a-z]( \(or [a-z]\))? *( [^ ]|$)/ && s ~ /^[a-z]( \(or [a-z]\))?  /)
    if (isOption) {
        flush_option(); mode = "option"; optIndent = indent
        if (header && length(raw) >= cMeaning) {
            cur_term = trim(substr(raw, 1, cDefault - 1))
            cur_desc = trim(substr(raw, cMeaning)) " (default: " trim(substr(raw, cDefault, cRange - cDefault)) \
                       "; range: " trim(substr(raw, cRange, cMeaning - cRange)) ")"
            next
        }
        # The term: the option, its other names ("-h, --help", "s (or c)")
        # and its argument words (no lower-case letter: N, FILE, A,B,..).
        n = split(s, w, / +/); t = w[1]; i = 2
        while (i <= n && (w[i] ~ /^-/ || w[i] !~ /[a-z]/ || w[i] == "(or")) {
            if (w[i] == "(or") { t = t " " w[i] " " w[i + 1]; i += 2 } else { t = t " " w[i]; i++ }
        }
        cur_term = t; cur_desc = ""
        for (; i <= n; i++) cur_desc = cur_desc (cur_desc == "" ? "" : " ") w[i]
        next
    }
    if (mode == "option" && indent > optIndent) { cur_desc = cur_desc " " s; next }
    flush_option(); mode = "text"
    text(line(s))
}
END {
    flush_option()
    summary = ""
    if ((getline first < extra) > 0 && first ~ "^" name ": ") { summary = substr(first, length(name) + 3) }
    else {
        # The first sentence of the description.
        d = desc; gsub(/\n(\.PP\n)?/, " ", d); summary = d; sub(/\. .*/, "", summary); sub(/\.$/, "", summary)
        summary = tolower(substr(summary, 1, 1)) substr(summary, 2)
    }
    printf ".TH %s 1 \"\" \"%s\" \"User Commands\"\n", toupper(name), "satsolvers " version
    printf ".SH NAME\n%s \\- %s\n", name, esc(summary)
    printf ".SH SYNOPSIS\n.nf\n"
    for (i = 1; i <= nsyn; i++) print line(syn[i])
    printf ".fi\n.SH DESCRIPTION\n"
    sub(/(\.PP\n)+$/, "", desc); sub(/^(\.PP\n)+/, "", desc); printf "%s", desc
    if (nopt) {
        printf ".SH OPTIONS\n"
        for (i = 1; i <= nopt; i++) printf ".TP\n%s\n%s\n", term(oterm[i]), line(odesc[i])
    }
    if (exitText != "") {
        printf ".SH EXIT STATUS\n"
        # "10 satisfiable, 20 unsatisfiable, 1 usage, input or memory error.":
        # a new status starts at each comma followed by a number.
        s = exitText; gsub(/, *([0-9]+ )/, "\n&", s); n = split(s, st, "\n")
        for (i = 1; i <= n; i++) {
            e = trim(st[i]); sub(/^, */, "", e); sub(/[.,]$/, "", e)
            if (e == "") continue
            code = e; sub(/ .*/, "", code); rest = e; sub(/^[0-9]+ */, "", rest)
            printf ".TP\n.B %s\n%s\n", code, line(rest)
        }
    }
    first = 1
    while ((getline l < extra) > 0) {
        if (first) { first = 0; if (l ~ "^" name ": ") continue }
        if (!examples) { printf ".SH EXAMPLES\n"; examples = 1 }
        if (l ~ /^\$ /) printf ".PP\n.RS\n.nf\n%s\n.fi\n.RE\n", line(substr(l, 3))
        else if (l ~ /^[ \t]*$/) continue
        else printf ".PP\n%s\n", line(l)
    }
}' <<<"$help" >"$out.partial"
mv "$out.partial" "$out"
