#!/usr/bin/env bash
# Runs a command beside a cupsd of its own: configuration, spool, logs and its socket in a short
# private folder of /tmp, listening on that Unix socket only and reached through CUPS_SERVER, so
# that no other process sees its printers. Its queues:
#   frostelle   prints: a backend of the test's writes each job's document into $FROSTELLE_CUPS_JOBS
#   abweisend   refuses jobs ("Papierstau")
#   angehalten  stopped ("Wartung"): takes jobs and holds them
#   weg         for the command to delete
#   stockt      a backend that takes each job and fails ("Die Leitung zum Drucker ist
#               unterbrochen"), error policy stop-printer: CUPS stops the printer, the job waits
#   bricht_ab   the same backend, error policy abort-job: CUPS aborts the job
#   zoegert     a backend that takes each job and keeps it for 20 s, then ends without a page
# and cupsd's process id in FROSTELLE_CUPSD_PID, for a command that stops it to see what follows.
# Works as root (cupsd runs its backend as lp) and as any other user (as that user). Exit status
# 77 when cupsd cannot start here.
set -u
[ $# -ge 1 ] || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; }
# cupsd, lpadmin, cupsreject and cupsdisable live in /usr/sbin, which a user's PATH may lack; the
# command deletes a printer with lpadmin too.
export PATH=$PATH:/usr/sbin
for tool in cupsd lpadmin lpstat cupsreject cupsdisable; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (cups-daemon, cups-client)"; exit 77; }
done
cupsd=$(command -v cupsd)
lpadmin=$(command -v lpadmin)

folder=$(mktemp -d /tmp/fXXXXXX)
pid=
stop() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    rm -rf "$folder"
}
trap stop EXIT
mkdir -p "$folder"/{spool/tmp,cache,state,log,jobs,bin/backend}
# The folders cupsd's own user (lp, for root) goes through.
chmod 755 "$folder"
chmod 777 "$folder/jobs"

# The server's helpers are the system's; the backend is the test's. It runs with the rights of
# its owner when no one else may read it (root's, or the user's).
for part in filter daemon cgi-bin notifier monitor driver; do
    [ -e "/usr/lib/cups/$part" ] && ln -s "/usr/lib/cups/$part" "$folder/bin/$part"
done
cat >"$folder/bin/backend/frostelle" <<'BACKEND'
#!/bin/sh
# frostelle:FOLDER writes job N's document into FOLDER/job-N, whole or not at all.
[ $# -eq 0 ] && { echo 'file frostelle "Frostelle" "Frostelle test"'; exit 0; }
folder=${DEVICE_URI#frostelle:}
if [ -n "${6:-}" ]; then cat "$6"; else cat; fi >"$folder/job-$1.part" || exit 1
mv "$folder/job-$1.part" "$folder/job-$1"
BACKEND
cat >"$folder/bin/backend/scheitert" <<'BACKEND'
#!/bin/sh
# Reads the job, then fails as a printer that has gone away does; CUPS shows its ERROR line.
[ $# -eq 0 ] && { echo 'file scheitert "Scheitert" "Frostelle test"'; exit 0; }
if [ -n "${6:-}" ]; then cat "$6"; else cat; fi >/dev/null
echo 'ERROR: Die Leitung zum Drucker ist unterbrochen' >&2
exit 1
BACKEND
cat >"$folder/bin/backend/zoegert" <<'BACKEND'
#!/bin/sh
# Keeps the job a while (cupsd ends it sooner when the job is cancelled or cupsd stops).
[ $# -eq 0 ] && { echo 'file zoegert "Zoegert" "Frostelle test"'; exit 0; }
if [ -n "${6:-}" ]; then cat "$6"; else cat; fi >/dev/null
exec sleep 20
BACKEND
chmod 700 "$folder/bin/backend/frostelle" "$folder/bin/backend/scheitert" "$folder/bin/backend/zoegert"

cat >"$folder/cupsd.conf" <<CONF
Listen $folder/cups.sock
Browsing No
WebInterface No
LogLevel debug
DefaultAuthType None
MaxJobs 0
PreserveJobHistory Yes
<Location />
Order allow,deny
Allow all
</Location>
<Policy default>
<Limit All>
Order deny,allow
</Limit>
</Policy>
CONF
cat >"$folder/cups-files.conf" <<CONF
ServerRoot $folder
ServerBin $folder/bin
RequestRoot $folder/spool
TempDir $folder/spool/tmp
CacheDir $folder/cache
StateDir $folder/state
AccessLog $folder/log/access_log
ErrorLog $folder/log/error_log
PageLog $folder/log/page_log
Printcap $folder/printcap
CONF
if [ "$(id -u)" -ne 0 ]; then
    # Not root: cupsd and its children run as the user, who is its administrator too.
    group=$(id -gn)
    printf 'User %s\nGroup %s\nSystemGroup %s\n' "$(id -un)" "$group" "$group" >>"$folder/cups-files.conf"
fi

export CUPS_SERVER=$folder/cups.sock
"$cupsd" -f -c "$folder/cupsd.conf" -s "$folder/cups-files.conf" &
pid=$!
for _ in $(seq 100); do
    lpstat -r 2>/dev/null | grep -q 'is running' && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if ! lpstat -r 2>/dev/null | grep -q 'is running'; then
    echo "SKIP: cupsd does not start here:"
    tail -n 5 "$folder/log/error_log" 2>/dev/null
    exit 77
fi

"$lpadmin" -p frostelle -E -v "frostelle:$folder/jobs" || exit 1
"$lpadmin" -p abweisend -E -v "frostelle:$folder/jobs" && cupsreject -r Papierstau abweisend || exit 1
"$lpadmin" -p angehalten -E -v "frostelle:$folder/jobs" && cupsdisable -r Wartung angehalten || exit 1
"$lpadmin" -p weg -E -v "frostelle:$folder/jobs" || exit 1
"$lpadmin" -p stockt -E -v scheitert:/ -o printer-error-policy=stop-printer || exit 1
"$lpadmin" -p bricht_ab -E -v scheitert:/ -o printer-error-policy=abort-job || exit 1
"$lpadmin" -p zoegert -E -v zoegert:/ || exit 1

FROSTELLE_CUPS_JOBS=$folder/jobs FROSTELLE_CUPSD_PID=$pid "$@"
status=$?
if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
    echo "cupsd's log, last lines:"
    grep -v 'envp\[' "$folder/log/error_log" | tail -n 30
fi
exit "$status"
