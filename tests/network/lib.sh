# Shared helpers for start.sh, stop.sh and ircd.sh. Sourced, not executed.
# shellcheck shell=bash

# Also used by the scripts that source this file.
TN_SERVER_NAME="irc.test.local"
# shellcheck disable=SC2034
TN_SERVICES_NAME="services.test.local"
# Marks a directory start.sh created, the only kind it ever empties.
# shellcheck disable=SC2034
TN_MARKER=".tertulix-testnet"

tn_die() {
    echo "testnet: $*" >&2
    exit 1
}

tn_log() {
    echo "testnet: $*" >&2
}

# Absolute path of the network directory from the first argument or the environment.
tn_resolve_dir() {
    local dir="${1:-${TERTULIX_TESTNET_DIR:-/tmp/tertulix-testnet}}"
    [[ -n "$dir" ]] || tn_die "empty network directory"
    [[ "$dir" == /* ]] || dir="$PWD/$dir"
    # Strip trailing slashes so the path matches the daemons' command lines exactly.
    while [[ "$dir" == */ && "$dir" != / ]]; do dir="${dir%/}"; done
    [[ "$dir" != / ]] || tn_die "refusing to use / as network directory"
    printf '%s\n' "$dir"
}

# Command-line argument that identifies each daemon started from DIR; used to
# find our processes again even if a pid file was lost or the pid was reused.
tn_ident_ircd()  { printf -- '--config=%s/inspircd.conf' "$1"; }
tn_ident_anope() { printf -- '--confdir=%s/anope/conf' "$1"; }
tn_ident_znc()   { printf -- '--datadir=%s/znc' "$1"; }

# Pids of live processes whose command line contains the argument $1 exactly.
tn_find_pids() {
    local want="$1" p arg
    for p in /proc/[0-9]*; do
        [[ -r "$p/cmdline" ]] || continue
        while IFS= read -r -d '' arg; do
            if [[ "$arg" == "$want" ]]; then
                echo "${p#/proc/}"
                break
            fi
        done <"$p/cmdline" 2>/dev/null || true
    done
}

# Pid from PIDFILE if that process is still the program EXE (guards against
# a reused pid).
tn_pidfile_pid() {
    local pidfile="$1" exe="$2" pid
    pid=$(cat "$pidfile" 2>/dev/null || true)
    [[ "$pid" =~ ^[0-9]+$ ]] || return 0
    [[ "$(readlink "/proc/$pid/exe" 2>/dev/null)" == */"$exe" ]] && echo "$pid"
    return 0
}

# tn_daemon_pids IDENT [PIDFILE EXE]: our live processes of one daemon.
tn_daemon_pids() {
    local pids
    pids="$(tn_find_pids "$1") $([[ -n "${2:-}" ]] && tn_pidfile_pid "$2" "$3")"
    # shellcheck disable=SC2086 # word splitting dedups whitespace
    printf '%s\n' $pids | sort -u | tr '\n' ' ' | sed 's/ *$//'
}

# tn_stop_daemon NAME IDENT [PIDFILE EXE]: stops a daemon started from DIR:
# SIGCONT in case a test left it stopped, SIGTERM, then SIGKILL after a
# grace period.
tn_stop_daemon() {
    local name="$1" pids p i
    shift
    pids=$(tn_daemon_pids "$@")
    [[ -n "$pids" ]] || return 0
    for p in $pids; do kill -CONT "$p" 2>/dev/null || true; done
    for p in $pids; do kill -TERM "$p" 2>/dev/null || true; done
    for ((i = 0; i < 50; i++)); do
        pids=$(tn_daemon_pids "$@")
        [[ -n "$pids" ]] || return 0
        sleep 0.1
    done
    tn_log "$name did not exit after SIGTERM, killing it"
    for p in $pids; do kill -KILL "$p" 2>/dev/null || true; done
    for ((i = 0; i < 50; i++)); do
        [[ -n "$(tn_daemon_pids "$@")" ]] || return 0
        sleep 0.1
    done
    tn_log "$name (pids $pids) survived SIGKILL"
    return 1
}

# tn_free_ports N: N distinct TCP ports on 127.0.0.1 that no socket uses now
# (checked against /proc/net/tcp*), below the kernel's ephemeral range so
# outgoing connections do not take one meanwhile.
tn_free_ports() {
    local count="$1" used=" " picked=" " hex port i n=0
    # awk reads /proc in blocks; bash's read would fetch it byte by byte,
    # which takes seconds once thousands of TIME_WAIT sockets pile up.
    # shellcheck disable=SC2013 # one hex port per line, no spaces
    for hex in $(awk 'FNR > 1 { sub(/.*:/, "", $2); print $2 }' /proc/net/tcp /proc/net/tcp6 2>/dev/null); do
        used+="$((16#$hex)) "
    done
    for ((i = 0; i < 10000 && n < count; i++)); do
        port=$((20000 + RANDOM % 12000))
        [[ "$used" == *" $port "* || "$picked" == *" $port "* ]] && continue
        picked+="$port "
        echo "$port"
        n=$((n + 1))
    done
    ((n == count)) || tn_die "no free TCP ports found"
}

tn_random_hex() {
    openssl rand -hex "${1:-16}"
}

# --- readiness probes -------------------------------------------------------
# tn_irc_probe PORT WHAT [PASS]: a minimal IRC client on 127.0.0.1:PORT.
#   WHAT=welcome   succeed once the server sends 001
#   WHAT=services  then ask NickServ for HELP (again while it does not exist
#                  yet) and succeed on its NOTICE
#   WHAT=upstream  (ZNC) succeed if the 001 comes from the real IRC server,
#                  i.e. ZNC is attached to it
# Returns non-zero if the connection fails or the answer does not come within
# a few seconds; callers retry.
tn_irc_probe() {
    local port="$1" what="$2" pass="${3:-}"
    local nick="tnprobe$RANDOM" line ok=1 deadline=$((SECONDS + 8)) fd
    { exec {fd}<>"/dev/tcp/127.0.0.1/$port"; } 2>/dev/null || return 1
    {
        [[ -n "$pass" ]] && printf 'PASS %s\r\n' "$pass"
        printf 'NICK %s\r\nUSER probe 0 * :testnet probe\r\n' "$nick"
    } 1>&"$fd" 2>/dev/null || { exec {fd}>&-; return 1; }
    while ((SECONDS < deadline)) && IFS= read -r -t 3 line <&"$fd"; do
        line="${line%$'\r'}"
        case "$line" in
        PING*)
            printf 'PONG %s\r\n' "${line#PING }" 1>&"$fd"
            ;;
        ":"*" 001 "*)
            case "$what" in
            welcome) ok=0; break ;;
            services) printf 'PRIVMSG NickServ :HELP\r\n' 1>&"$fd" ;;
            upstream)
                # ZNC answers with its own 001 while it is not on IRC yet.
                [[ "$line" == ":$TN_SERVER_NAME 001 "* ]] && ok=0
                break
                ;;
            esac
            ;;
        ":"*" 401 "*" NickServ "*)
            # Services not linked yet; ask again on the same connection.
            sleep 0.2
            printf 'PRIVMSG NickServ :HELP\r\n' 1>&"$fd"
            ;;
        ":NickServ!"*" NOTICE "*)
            [[ "$what" == services ]] && { ok=0; break; }
            ;;
        "ERROR "* | ":"*" 464 "*)
            break
            ;;
        esac
    done
    printf 'QUIT :probe done\r\n' 1>&"$fd" 2>/dev/null || true
    exec {fd}>&-
    return "$ok"
}

# True once something accepts TCP connections on 127.0.0.1:PORT.
tn_port_open() {
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# True once the TLS port completes a handshake whose certificate verifies
# against DIR/ca.pem for 127.0.0.1, as a client of the network would check it.
tn_tls_ready() {
    local dir="$1"
    openssl s_client -connect "127.0.0.1:$TERTULIX_IRC_TLS_PORT" -CAfile "$dir/ca.pem" \
        -verify_return_error -verify_ip 127.0.0.1 </dev/null >/dev/null 2>&1
}

# tn_wait_until TIMEOUT DESCRIPTION LOGFILE PIDFILE -- COMMAND...
# Retries COMMAND until it succeeds; fails with the log's tail on timeout or
# when the daemon in PIDFILE dies.
tn_wait_until() {
    local timeout="$1" desc="$2" log="$3" pidfile="$4"
    shift 5
    local deadline=$((SECONDS + timeout)) pid
    while ! "$@"; do
        pid=$(cat "$pidfile" 2>/dev/null || true)
        if [[ -n "$pid" ]] && ! kill -0 "$pid" 2>/dev/null; then
            tn_log "$desc: the process exited; last lines of $log:"
            tail -n 30 "$log" >&2 2>/dev/null || true
            return 1
        fi
        if ((SECONDS >= deadline)); then
            tn_log "$desc: not ready after ${timeout}s; last lines of $log:"
            tail -n 30 "$log" >&2 2>/dev/null || true
            return 1
        fi
        sleep 0.2
    done
}

# Loads the ports and secrets of a network written by start.sh.
tn_load_env() {
    local dir="$1"
    [[ -r "$dir/env" ]] || tn_die "no test network in $dir (missing $dir/env); run start.sh first"
    # shellcheck source=/dev/null
    source "$dir/env"
}

# Closes every descriptor above stderr of the current (sub)shell. A daemon must
# not keep its caller's pipes open: a test that restarts InspIRCd would leave
# the new daemon holding the test runner's output pipe, and the runner would
# wait for it forever.
tn_close_inherited_fds() {
    local fd
    for fd in $(ls /proc/$BASHPID/fd); do
        ((fd > 2)) || continue
        eval "exec $fd>&-" 2>/dev/null || true
    done
}

# Starts InspIRCd in the background from DIR's config and records its pid.
tn_spawn_ircd() {
    local dir="$1" args
    args=(--nofork "$(tn_ident_ircd "$dir")")
    ((EUID == 0)) && args+=(--runasroot)
    # setsid: detach from the caller's terminal and job control so that a
    # Ctrl-C in the shell that ran start.sh does not take the network down.
    # InspIRCd 3.15 with ssl_gnutls segfaults while exiting, after it has
    # shut down cleanly; no core files for that.
    (cd "$dir" && ulimit -c 0 && tn_close_inherited_fds && exec setsid inspircd "${args[@]}" >>"$dir/inspircd.console.log" 2>&1 </dev/null) &
    echo $! >"$dir/inspircd.pid"
    # Keep this shell from reporting the daemon's death as one of its jobs.
    disown
}

tn_ircd_ready() {
    tn_irc_probe "$TERTULIX_IRC_PLAIN_PORT" welcome
}

tn_services_ready() {
    tn_irc_probe "$TERTULIX_IRC_PLAIN_PORT" services
}

# Rewrites the TERTULIX_IRC_PID line of DIR/env after InspIRCd was restarted.
tn_update_env_pid() {
    local dir="$1" pid="$2" tmp
    tmp=$(mktemp "$dir/env.XXXXXX")
    sed "s/^export TERTULIX_IRC_PID=.*/export TERTULIX_IRC_PID=$pid/" "$dir/env" >"$tmp"
    chmod 600 "$tmp"
    mv -f "$tmp" "$dir/env"
}
