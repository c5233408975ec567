#!/usr/bin/env bash
# Starts a throw-away local IRC network (InspIRCd + Anope + ZNC) on free
# loopback ports. Usage: start.sh [DIR]. See README.md.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=lib.sh
source "$HERE/lib.sh"

DIR="$(tn_resolve_dir "${1:-}")"
START=$SECONDS

for tool in inspircd anope znc openssl setsid sha256sum awk localedef; do
    command -v "$tool" >/dev/null || tn_die "$tool is not installed"
done

# --- a clean directory -------------------------------------------------------
if [[ -e "$DIR" ]]; then
    if [[ -e "$DIR/$TN_MARKER" ]]; then
        "$HERE/stop.sh" "$DIR"
        # Only our own directory is ever emptied.
        find "$DIR" -mindepth 1 -delete
    elif [[ -n "$(ls -A "$DIR")" ]]; then
        tn_die "$DIR exists and is not a test network directory; refusing to touch it"
    fi
fi
mkdir -p "$DIR"
chmod 755 "$DIR" # ZNC runs unprivileged and must reach DIR/znc
: >"$DIR/$TN_MARKER"
umask 077

# --- ports and throw-away secrets --------------------------------------------
{ read -r PLAIN_PORT; read -r TLS_PORT; read -r LINK_PORT; read -r ZNC_PORT; } < <(tn_free_ports 4)
LINK_PASSWORD=$(tn_random_hex 16)
OPER_PASSWORD=$(tn_random_hex 12)
ZNC_PASSWORD=$(tn_random_hex 12)
ANOPE_SEED=$((16#$(tn_random_hex 4)))

# --- certificates -------------------------------------------------------------
cert_log="$DIR/openssl.log"
{
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
        -keyout "$DIR/ca.key" -out "$DIR/ca.pem" -days 30 -subj "/CN=Tertulix Test CA" \
        -addext "basicConstraints=critical,CA:TRUE" \
        -addext "keyUsage=critical,keyCertSign,cRLSign" \
        -addext "subjectKeyIdentifier=hash"
    openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
        -keyout "$DIR/server.key" -out "$DIR/server.csr" -subj "/CN=localhost"
    printf '%s\n' \
        "basicConstraints=critical,CA:FALSE" \
        "keyUsage=critical,digitalSignature" \
        "extendedKeyUsage=serverAuth" \
        "subjectAltName=IP:127.0.0.1,DNS:localhost" \
        "subjectKeyIdentifier=hash" \
        "authorityKeyIdentifier=keyid" >"$DIR/server.ext"
    openssl x509 -req -in "$DIR/server.csr" -CA "$DIR/ca.pem" -CAkey "$DIR/ca.key" \
        -set_serial "0x$(tn_random_hex 8)" -days 30 -sha256 \
        -extfile "$DIR/server.ext" -out "$DIR/server.pem"
} >"$cert_log" 2>&1 || { cat "$cert_log" >&2; tn_die "certificate generation failed"; }
rm -f "$DIR/server.csr" "$DIR/server.ext"
chmod 644 "$DIR/ca.pem" "$DIR/server.pem"

# --- InspIRCd -------------------------------------------------------------------
mkdir -p "$DIR/ircd-data"
printf 'Tertulix local test network.\n' >"$DIR/inspircd.motd"
OPER_HASH=$(printf '%s' "$OPER_PASSWORD" | sha256sum | cut -d' ' -f1)

cat >"$DIR/inspircd.conf" <<EOF
<config format="xml">

<server name="$TN_SERVER_NAME" description="Tertulix test server" id="1AB" network="TertulixTest">
<admin name="Test Admin" nick="testadmin" email="admin@test.local">

<bind address="127.0.0.1" port="$PLAIN_PORT" type="clients">
<bind address="127.0.0.1" port="$TLS_PORT" type="clients" sslprofile="testnet">
<bind address="127.0.0.1" port="$LINK_PORT" type="servers">

<module name="ssl_gnutls">
# WHOIS tells who is on TLS (671)
<module name="sslinfo">
<sslprofile name="testnet" provider="gnutls"
            certfile="$DIR/server.pem" keyfile="$DIR/server.key" cafile="$DIR/ca.pem"
            hash="sha256" priority="NORMAL">

<path configdir="$DIR" datadir="$DIR/ircd-data" logdir="$DIR">
<pid file="$DIR/ircd-data/inspircd.pid">
<log method="file" type="* -USERINPUT -USEROUTPUT" level="default" target="$DIR/inspircd.log" flush="1">
<files motd="$DIR/inspircd.motd">

# No resolver on the test machine: fail DNS fast and do not look up clients.
<dns server="127.0.0.1" timeout="1">

# Tests flood the server and open many connections from 127.0.0.1.
<connect name="testnet"
         allow="*"
         maxchans="1000"
         timeout="30"
         pingfreq="2m"
         hardsendq="64M"
         softsendq="16M"
         recvq="16M"
         threshold="1000000"
         commandrate="100000000"
         fakelag="off"
         localmax="10000"
         globalmax="10000"
         limit="10000"
         maxconnwarn="no"
         resolvehostnames="no"
         useident="no"
         motd="motd">
<cidr ipv4clone="32" ipv6clone="128">

<options defaultmodes="not" hostintopic="yes" splitwhois="no">
<security announceinvites="dynamic" hidesplits="no" hideulines="no">
<channels users="1000" opers="1000">

# IRC operator for tests; the password only exists in DIR/env.
<module name="sha256">
<module name="password_hash">
<class name="everything" commands="*" privs="*" usermodes="*" chanmodes="*" snomasks="*">
<type name="TestAdmin" classes="everything">
<oper name="testoper" hash="sha256" password="$OPER_HASH" host="*@*" type="TestAdmin">

# Services.
<module name="spanningtree">
<link name="$TN_SERVICES_NAME"
      ipaddr="127.0.0.1"
      port="$LINK_PORT"
      allowmask="127.0.0.0/8"
      timeout="10"
      sendpass="$LINK_PASSWORD"
      recvpass="$LINK_PASSWORD">
<uline server="$TN_SERVICES_NAME" silent="yes">
<module name="services_account">
<module name="sasl">
<sasl target="$TN_SERVICES_NAME">
<module name="servprotect">
<module name="svshold">
<module name="chgident">
<module name="chgname">
<module name="hidechans">
<module name="alias">
<alias text="NICKSERV" replace="PRIVMSG NickServ :\$2-" requires="NickServ" uline="yes">
<alias text="CHANSERV" replace="PRIVMSG ChanServ :\$2-" requires="ChanServ" uline="yes">
<alias text="NS" replace="PRIVMSG NickServ :\$2-" requires="NickServ" uline="yes">
<alias text="CS" replace="PRIVMSG ChanServ :\$2-" requires="ChanServ" uline="yes">

# IRCv3.
<module name="cap">
<module name="ircv3">
<module name="ircv3_accounttag">
<module name="ircv3_batch">
<module name="ircv3_capnotify">
<module name="ircv3_chghost">
<module name="ircv3_ctctags">
<module name="ircv3_echomessage">
<module name="ircv3_invitenotify">
<module name="ircv3_labeledresponse">
<module name="ircv3_msgid">
<module name="ircv3_servertime">
<module name="namesx">
<module name="uhnames">
<module name="setname">
<module name="monitor">
<module name="chghost">

# Operator commands tests use.
<module name="sajoin">
<module name="sapart">
<module name="samode">
<module name="sanick">
<module name="shun">

# Channel modes beyond the core ones: +e, +I, and the ~ & % prefixes
# (InspIRCd 3 has no halfop module; customprefix provides it).
<module name="banexception">
<module name="inviteexception">
<module name="customprefix">
<customprefix name="founder" letter="q" prefix="~" rank="50000" ranktoset="50000">
<customprefix name="admin" letter="a" prefix="&amp;" rank="40000" ranktoset="50000">
<customprefix name="halfop" letter="h" prefix="%" rank="20000" ranktoset="30000">
EOF
chmod 600 "$DIR/inspircd.conf"

# --- Anope --------------------------------------------------------------------------
# Anope switches locale for each translated reply: the Spanish locale must exist, and this
# machine generates none; it is built into DIR and found through LOCPATH.
SERVICES_LANGUAGE="${TERTULIX_TESTNET_SERVICES_LANGUAGE:-en_US.UTF-8}"
[[ "$SERVICES_LANGUAGE" =~ ^(en_US|es_ES)\.UTF-8$ ]] ||
    tn_die "TERTULIX_TESTNET_SERVICES_LANGUAGE must be en_US.UTF-8 or es_ES.UTF-8"
ANOPE_LOCALES="$DIR/locale"
mkdir -p "$ANOPE_LOCALES"
for loc in en_US es_ES; do
    localedef -i "$loc" -f UTF-8 "$ANOPE_LOCALES/$loc.UTF-8" >>"$DIR/localedef.log" 2>&1 ||
        tn_die "could not build the $loc.UTF-8 locale (see $DIR/localedef.log)"
done
chmod -R a+rX "$ANOPE_LOCALES"

ANOPE_CONF="$DIR/anope/conf"
mkdir -p "$ANOPE_CONF" "$DIR/anope/data" "$DIR/anope/logs"
for f in botserv chanserv global hostserv memoserv modules nickserv operserv; do
    [[ -r "/etc/anope/$f.conf" ]] || tn_die "cannot read /etc/anope/$f.conf (run as root)"
    cp "/etc/anope/$f.conf" "$ANOPE_CONF/$f.conf"
done

# nickserv.conf: register at once and as often as tests like; no nick
# enforcement by default, so an unidentified test client keeps its nick.
sed -i \
    -e 's/^\([[:space:]]*\)regdelay = .*/\1#regdelay = 0/' \
    -e 's/^\([[:space:]]*\)nickregdelay = .*/\1#nickregdelay = 0/' \
    -e 's/^\([[:space:]]*\)registration = .*/\1registration = "none"/' \
    -e 's/^module { name = "ns_resetpass" }/#&/' \
    -e 's/^\([[:space:]]*\)defaults = "killprotect .*/\1defaults = "ns_secure ns_private hide_email hide_mask memo_signon memo_receive autoop"/' \
    "$ANOPE_CONF/nickserv.conf"
# operserv.conf: every test client comes from 127.0.0.1; no session limit.
sed -i \
    -e 's/^\([[:space:]]*\)defaultsessionlimit = .*/\1defaultsessionlimit = 0/' \
    -e 's/^\([[:space:]]*\)maxsessionkill = .*/\1maxsessionkill = 0/' \
    "$ANOPE_CONF/operserv.conf"
grep -q '^[[:space:]]*registration = "none"' "$ANOPE_CONF/nickserv.conf" ||
    tn_die "could not set nickserv registration in the copied nickserv.conf"
grep -q '^[[:space:]]*defaultsessionlimit = 0' "$ANOPE_CONF/operserv.conf" ||
    tn_die "could not disable session limits in the copied operserv.conf"

cp /etc/anope/services.motd "$ANOPE_CONF/services.motd" 2>/dev/null ||
    printf 'Tertulix test services.\n' >"$ANOPE_CONF/services.motd"

cat >"$ANOPE_CONF/services.conf" <<EOF
/* Generated by tests/network/start.sh from the stock Debian services.conf. */
define
{
	name = "services.host"
	value = "$TN_SERVICES_NAME"
}

uplink
{
	host = "127.0.0.1"
	ipv6 = no
	ssl = no
	port = $LINK_PORT
	password = "$LINK_PASSWORD"
}

serverinfo
{
	name = "$TN_SERVICES_NAME"
	description = "Tertulix test services"
	pid = "$DIR/anope/data/services.pid"
	motd = "$ANOPE_CONF/services.motd"
}

module
{
	name = "inspircd3"
	use_server_side_mlock = yes
	use_server_side_topiclock = yes
}

networkinfo
{
	networkname = "TertulixTest"
	nicklen = 31
	userlen = 10
	hostlen = 64
	chanlen = 64
	modelistsize = 100
	vhost_chars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-"
	allow_undotted_vhosts = false
	disallow_start_or_end = ".-"
}

options
{
	/* InspIRCd 3 refuses the link when this differs from its own casemapping. */
	casemap = "rfc1459"
	seed = $ANOPE_SEED
	strictpasswords = yes
	/* Tests try wrong passwords on purpose; never kill for that. */
	badpasslimit = 0
	updatetimeout = 5m
	expiretimeout = 30m
	/* Short timeouts so services re-link within seconds after the IRC server restarts. */
	readtimeout = 1s
	warningtimeout = 4h
	timeoutcheck = 1s
	retrywait = 2s
	hideprivilegedcommands = yes
	hideregisteredcommands = yes
	/* Spanish, as the real network answers: "NickServ SET LANGUAGE es_ES.UTF-8" for one
	 * account, or TERTULIX_TESTNET_SERVICES_LANGUAGE=es_ES.UTF-8 for everyone not identified. */
	languages = "es_ES.UTF-8"
	defaultlanguage = "$SERVICES_LANGUAGE"
}

include { type = "file"; name = "botserv.conf" }
include { type = "file"; name = "chanserv.conf" }
include { type = "file"; name = "global.conf" }
include { type = "file"; name = "hostserv.conf" }
include { type = "file"; name = "memoserv.conf" }
include { type = "file"; name = "nickserv.conf" }
include { type = "file"; name = "operserv.conf" }

log
{
	target = "services.log"
	logage = 2
	admin = "*"
	override = "chanserv/* nickserv/* memoserv/set ~botserv/set botserv/*"
	commands = "~operserv/* *"
	servers = "*"
	users = "connect disconnect nick"
	other = "*"
	rawio = no
	debug = no
}

opertype
{
	name = "Services Root"
	commands = "*"
	privs = "*"
}

/* The test network has no mail; registrations need no confirmation. */
mail
{
	usemail = no
	sendfrom = "services@test.local"
}

module
{
	name = "db_flatfile"
	database = "anope.db"
	keepbackups = 0
	fork = no
}
module { name = "enc_sha256" }

include { type = "file"; name = "modules.conf" }
EOF
chmod 600 "$ANOPE_CONF/services.conf"

# --- ZNC ---------------------------------------------------------------------------
ZNC_SALT=$(tn_random_hex 10)
ZNC_HASH=$(printf '%s%s' "$ZNC_PASSWORD" "$ZNC_SALT" | sha256sum | cut -d' ' -f1)
mkdir -p "$DIR/znc/configs"
cat >"$DIR/znc/configs/znc.conf" <<EOF
// Generated by tests/network/start.sh.
Version = 1.8.2

<Listener testnet>
	Host = 127.0.0.1
	Port = $ZNC_PORT
	IPv4 = true
	IPv6 = false
	SSL = false
	AllowIRC = true
	AllowWeb = false
</Listener>

// Reconnect to the test IRC server quickly after it restarts.
ConnectDelay = 1
ServerThrottle = 1
AnonIPLimit = 100
MaxBufferSize = 1000
HideVersion = true

<User tertulix>
	<Pass password>
		Method = sha256
		Hash = $ZNC_HASH
		Salt = $ZNC_SALT
	</Pass>
	Admin = true
	Nick = tertulix
	AltNick = tertulix_
	Ident = tertulix
	RealName = Tertulix test user
	MaxNetworks = 1
	ChanBufferSize = 100
	QueryBufferSize = 100
	MultiClients = true

	<Network parlanet>
		Server = 127.0.0.1 $PLAIN_PORT
	</Network>
</User>

// A bouncer user that keeps its buffers: every attach replays them, lines seen live included.
<User repaso>
	<Pass password>
		Method = sha256
		Hash = $ZNC_HASH
		Salt = $ZNC_SALT
	</Pass>
	Nick = repaso
	AltNick = repaso_
	Ident = repaso
	RealName = Tertulix replay user
	MaxNetworks = 1
	ChanBufferSize = 100
	QueryBufferSize = 100
	AutoClearChanBuffer = false
	AutoClearQueryBuffer = false
	MultiClients = true

	<Network parlanet>
		Server = 127.0.0.1 $PLAIN_PORT
	</Network>
</User>
EOF

RUN_AS=()
ZNC_EXTRA=()
if ((EUID == 0)); then
    # As root ZNC waits 30 s and Anope 3 s before starting; both run as
    # nobody instead when possible.
    if id nobody >/dev/null 2>&1 && command -v setpriv >/dev/null; then
        chown -R nobody: "$DIR/znc" "$DIR/anope"
        RUN_AS=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups --)
    else
        tn_log "no user nobody or no setpriv: running ZNC as root (it waits 30 s)"
        ZNC_EXTRA=(--allow-root)
    fi
fi

# --- env and client config ----------------------------------------------------
{
    tn_export() { printf 'export %s=%q\n' "$1" "$2"; }
    tn_export TERTULIX_TESTNET_DIR "$DIR"
    tn_export TERTULIX_IRC_HOST 127.0.0.1
    tn_export TERTULIX_IRC_SERVER_NAME "$TN_SERVER_NAME"
    tn_export TERTULIX_IRC_PLAIN_PORT "$PLAIN_PORT"
    tn_export TERTULIX_IRC_TLS_PORT "$TLS_PORT"
    tn_export TERTULIX_IRC_LINK_PORT "$LINK_PORT"
    tn_export TERTULIX_TEST_CA "$DIR/ca.pem"
    tn_export TERTULIX_SERVICES_HOST "$TN_SERVICES_NAME"
    tn_export TERTULIX_ZNC_PORT "$ZNC_PORT"
    tn_export TERTULIX_ZNC_USER tertulix
    tn_export TERTULIX_ZNC_NETWORK parlanet
    tn_export TERTULIX_ZNC_PASSWORD "$ZNC_PASSWORD"
    tn_export TERTULIX_ZNC_KEEP_USER repaso
    tn_export TERTULIX_OPER_NAME testoper
    tn_export TERTULIX_OPER_PASSWORD "$OPER_PASSWORD"
    tn_export TERTULIX_IRC_PID ""
    tn_export TERTULIX_NETWORK_CONFIG "$DIR/network.json"
} >"$DIR/env"
chmod 600 "$DIR/env"

# Every web endpoint at a closed loopback port: a local run never reaches the real hosts.
cat >"$DIR/network.json" <<EOF
{
    "primaryServer": "127.0.0.1",
    "secondServer": "127.0.0.1",
    "mainHost": "127.0.0.1",
    "thirdServer": "127.0.0.1",
    "zncServer": "127.0.0.1",
    "zncPort": $ZNC_PORT,
    "zncTls": false,
    "tlsPort": $TLS_PORT,
    "plainPort": $PLAIN_PORT,
    "trustedCaFile": "$DIR/ca.pem",
    "nickServNick": "NickServ",
    "chanServNick": "ChanServ",
    "servicesHost": "$TN_SERVICES_NAME",
    "webApiBase": "http://127.0.0.1:9",
    "operWebPanelHost": "127.0.0.1:9",
    "nickRegistrationBase": "http://127.0.0.1:9",
    "channelRegistrationPageUrl": "http://127.0.0.1:9/formulario.html",
    "werewolfRulesUrl": "http://127.0.0.1:9/werewolf.html",
    "oembedEndpoint": "http://127.0.0.1:9/oembed",
    "geoIpBase": "http://127.0.0.1:9",
    "webChatBaseUrl": "http://127.0.0.1:9",
    "avatarHostBase": "http://127.0.0.1:9",
    "avatarHubBase": "http://127.0.0.1:9",
    "roleIconImageBase": "http://127.0.0.1:9",
    "translationApiBase": "http://127.0.0.1:9",
    "emojiAnimatedImageBase": "http://127.0.0.1:9",
    "emojiStillImageBase": "http://127.0.0.1:9",
    "mediaUploadApiBase": "http://127.0.0.1:9",
    "radioStreamingBase": "http://127.0.0.1:9",
    "radioMediaServerBase": "http://127.0.0.1:9",
    "radioLogoUrl": "http://127.0.0.1:9/branding/vexaria_radio_logo.png",
    "updateApiBase": "http://127.0.0.1:9",
    "supportTicketsUrl": "http://127.0.0.1:9",
    "remoteSupportUrl": "http://127.0.0.1:9",
    "mediaServiceBase": "http://127.0.0.1:9",
    "mediaWebSocketUrl": "ws://127.0.0.1:9"
}
EOF
chmod 644 "$DIR/network.json"

tn_load_env "$DIR"

# From here on a failure must not leave half a network running.
trap 'status=$?; if ((status != 0)); then "$HERE/stop.sh" "$DIR" >/dev/null 2>&1 || true; fi' EXIT

# --- start and wait ---------------------------------------------------------------
# ZNC first: it needs a few seconds to start; by then InspIRCd is up (and
# if not, ZNC retries).
(cd "$DIR" && tn_close_inherited_fds && exec setsid "${RUN_AS[@]}" znc --foreground --no-color "$(tn_ident_znc "$DIR")" ${ZNC_EXTRA[@]+"${ZNC_EXTRA[@]}"} \
    >>"$DIR/znc.log" 2>&1 </dev/null) &
echo $! >"$DIR/znc.pid"
disown

tn_spawn_ircd "$DIR"
tn_wait_until 30 "InspIRCd" "$DIR/inspircd.console.log" "$DIR/inspircd.pid" -- \
    tn_port_open "$PLAIN_PORT" || tn_die "InspIRCd did not come up (see $DIR/inspircd.log)"
tn_update_env_pid "$DIR" "$(cat "$DIR/inspircd.pid")"

# Anope starts while InspIRCd is checked; it retries its uplink.
(cd "$DIR" && tn_close_inherited_fds && export LOCPATH="$ANOPE_LOCALES" &&
    exec setsid "${RUN_AS[@]}" anope --nofork "$(tn_ident_anope "$DIR")" \
    --dbdir="$DIR/anope/data" --logdir="$DIR/anope/logs" \
    --localedir=/usr/share/anope/locale --modulesdir=/usr/lib/anope \
    >>"$DIR/anope.log" 2>&1 </dev/null) &
echo $! >"$DIR/anope.pid"
disown

tn_wait_until 30 "InspIRCd" "$DIR/inspircd.log" "$DIR/inspircd.pid" -- \
    tn_ircd_ready || tn_die "InspIRCd accepts connections but does not welcome clients"
tn_wait_until 10 "InspIRCd TLS" "$DIR/inspircd.log" "$DIR/inspircd.pid" -- \
    tn_tls_ready "$DIR" || tn_die "the TLS port does not complete a verified handshake"
tn_wait_until 30 "Anope" "$DIR/anope.log" "$DIR/anope.pid" -- \
    tn_services_ready || tn_die "Anope did not link (see $DIR/anope.log and $DIR/anope/logs)"
# ZNC counts as ready once a login is attached to the real server.
tn_wait_until 45 "ZNC" "$DIR/znc.log" "$DIR/znc.pid" -- \
    tn_irc_probe "$ZNC_PORT" upstream "tertulix/parlanet:$ZNC_PASSWORD" ||
    tn_die "ZNC did not come up (see $DIR/znc.log)"

trap - EXIT
tn_log "network up in $((SECONDS - START))s: IRC 127.0.0.1:$PLAIN_PORT (TLS $TLS_PORT), ZNC $ZNC_PORT; source $DIR/env"
