#!/usr/bin/env bash
# report-skipped.sh JUNIT.xml
# Prints the tests a ctest run skipped, grouped by the reason they gave; a parameterised test's
# cases count as one line. Prints nothing when none was skipped.
set -euo pipefail
[[ -f "$1" ]] || exit 0

awk '
function unescape(s) {
    gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s)
    gsub(/&apos;/, "\047", s); gsub(/&amp;/, "\\&", s)
    return s
}
function finish() {
    if (!skipped) return
    if (reason == "") reason = last
    if (reason == "") reason = "(no reason given)"
    name = unescape(name)
    # "Suite.Test/case  # GetParam() = ..." is one case of Suite.Test.
    if (sub(/  # GetParam\(\) = .*/, "", name)) sub(/\/[^\/]*$/, "", name)
    key = reason SUBSEP name
    if (!(key in cases)) { order[++n] = key; if (!(reason in seen)) { seen[reason]; reasons[++r] = reason } }
    cases[key]++
    total++
}
/<testcase / {
    name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name)
    skipped = ($0 ~ /status="notrun"/); reason = ""; last = ""; marker = 0; out = 0
}
/<system-out>/ { out = 1; sub(/.*<system-out>/, "") }
out {
    line = $0; closing = sub(/<\/system-out>.*/, "", line)
    line = unescape(line)
    if (marker && reason == "" && line != "") reason = line
    # GoogleTest writes "FILE:LINE: Skipped" and then the message.
    if (line ~ /: Skipped$/) marker = 1
    else if (line != "" && line !~ /^\[/ && line !~ /^(Running main|Note: Google Test)/) last = line
    if (closing) out = 0
}
/<\/testcase>/ { finish(); skipped = 0 }
END {
    if (!total) exit
    printf "Skipped %d test%s:\n", total, (total == 1 ? "" : "s")
    for (i = 1; i <= r; i++) {
        printf "  because %s:\n", reasons[i]
        for (j = 1; j <= n; j++) {
            split(order[j], parts, SUBSEP)
            if (parts[1] != reasons[i]) continue
            k = cases[order[j]]
            printf "    %s%s\n", parts[2], (k > 1 ? " (" k " cases)" : "")
        }
    }
}' "$1"
