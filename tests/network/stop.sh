#!/usr/bin/env bash
# Stops everything a start.sh run launched from DIR. Usage: stop.sh [DIR].
# Safe to run when nothing runs.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=lib.sh
source "$HERE/lib.sh"

DIR="$(tn_resolve_dir "${1:-}")"
status=0

# ZNC and Anope first so they do not spend the shutdown reconnecting.
tn_stop_daemon ZNC "$(tn_ident_znc "$DIR")" "$DIR/znc.pid" znc || status=1
tn_stop_daemon Anope "$(tn_ident_anope "$DIR")" "$DIR/anope.pid" anope || status=1
tn_stop_daemon InspIRCd "$(tn_ident_ircd "$DIR")" "$DIR/inspircd.pid" inspircd || status=1
if ((status == 0)); then
    rm -f "$DIR/znc.pid" "$DIR/anope.pid" "$DIR/inspircd.pid"
fi
exit "$status"
