# Sourced by the slow tests whose result follows from their inputs alone: programs built here and
# run under an emulator, or installed in a kept root. A run with the very inputs of the last pass
# is a skip that says when that pass was, instead of minutes spent to learn it again; a change of
# any program, of the root, of the emulator or of the test's own scripts runs it whole.
#   passed_before RECORD FILE...  skips (the caller's skip) when the files' contents and the
#                                 words in $same_inputs_extra hash to what RECORD holds
#   record_pass RECORD            after a pass, for the next run
passed_before() {
    local record=$1 when
    shift
    inputs_hash=$({ printf '%s\n' "${same_inputs_extra:-}"; cat "$@"; } | sha256sum | cut -d' ' -f1)
    if [ -f "$record" ] && [ "$(head -n1 "$record")" = "$inputs_hash" ]; then
        when=$(sed -n 2p "$record")
        skip "passed at $when with these very inputs (remove $record to run it again)"
    fi
    rm -f "$record"
}
record_pass() {
    printf '%s\n%s\n' "$inputs_hash" "$(date -u '+%Y-%m-%d %H:%M UTC')" >"$1"
}
