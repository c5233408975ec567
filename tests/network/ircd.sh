#!/usr/bin/env bash
# Takes only the IRC server of a running test network down or brings it back
# on the same ports and config; services re-link and ZNC reconnects by
# themselves. Usage: ircd.sh stop|start|wait-services [DIR]
#   stop           SIGCONT (in case it was stopped), SIGTERM, SIGKILL if needed
#   start          start InspIRCd, wait for 001 and for services to re-link;
#                  prints the new pid (DIR/env is updated too)
#   wait-services  wait until NickServ answers again
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=lib.sh
source "$HERE/lib.sh"

cmd="${1:-}"
case "$cmd" in
stop | start | wait-services) ;;
*)
    echo "usage: $0 stop|start|wait-services [DIR]" >&2
    exit 2
    ;;
esac
DIR="$(tn_resolve_dir "${2:-}")"
tn_load_env "$DIR"

case "$cmd" in
stop)
    tn_stop_daemon InspIRCd "$(tn_ident_ircd "$DIR")" "$DIR/inspircd.pid" inspircd
    rm -f "$DIR/inspircd.pid"
    ;;
start)
    if [[ -n "$(tn_find_pids "$(tn_ident_ircd "$DIR")")" ]]; then
        tn_die "InspIRCd of $DIR is already running; use '$0 stop $DIR' first"
    fi
    if [[ -z "$(tn_find_pids "$(tn_ident_anope "$DIR")")" ]]; then
        tn_die "the test network of $DIR is not running; use start.sh"
    fi
    tn_spawn_ircd "$DIR"
    pid=$(cat "$DIR/inspircd.pid")
    tn_update_env_pid "$DIR" "$pid"
    tn_wait_until 30 "InspIRCd" "$DIR/inspircd.console.log" "$DIR/inspircd.pid" -- \
        tn_port_open "$TERTULIX_IRC_PLAIN_PORT" || tn_die "InspIRCd did not come back (see $DIR/inspircd.log)"
    tn_wait_until 30 "InspIRCd" "$DIR/inspircd.log" "$DIR/inspircd.pid" -- \
        tn_ircd_ready || tn_die "InspIRCd accepts connections but does not welcome clients"
    tn_wait_until 10 "InspIRCd TLS" "$DIR/inspircd.log" "$DIR/inspircd.pid" -- \
        tn_tls_ready "$DIR" || tn_die "the TLS port does not complete a verified handshake"
    tn_wait_until 30 "Anope re-link" "$DIR/anope.log" "$DIR/anope.pid" -- \
        tn_services_ready || tn_die "services did not re-link"
    echo "$pid"
    ;;
wait-services)
    tn_wait_until 30 "Anope re-link" "$DIR/anope.log" "$DIR/anope.pid" -- \
        tn_services_ready || tn_die "services did not re-link"
    ;;
esac
