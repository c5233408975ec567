"""Shared by the benchmark scripts (bench/ingest, bench/startup): Debian packages, the local network, a fresh home for
the client, process figures from /proc, an X display, and a TLS relay that can slip a PING into
the stream a client reads.

Everything listens on and connects to 127.0.0.1 only."""

import asyncio
import json
import os
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD_DIR = os.environ.get("TERTULIX_BUILD_DIR", os.path.join(ROOT, "build"))
CLIENT = os.path.join(BUILD_DIR, "src", "app", "tertulix")
RADIO_CHANNEL = "#vexariaradio"
CLOSED_URL = "http://127.0.0.1:9"  # the discard port: nothing listens, requests fail at once
CLK_TCK = os.sysconf("SC_CLK_TCK")


def say(text):
    print(text, flush=True)


def ensure_packages(packages):
    """Installs the Debian packages that are missing (as scripts/common.sh does)."""
    missing = []
    for p in packages:
        out = subprocess.run(["dpkg-query", "-W", "-f=${Status}", p], capture_output=True,
                             text=True).stdout
        if "install ok installed" not in out:
            missing.append(p)
    if not missing:
        return
    say("==> Instalando paquetes: " + " ".join(missing))
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(sudo + ["apt-get", "update", "-qq"], env=env, check=True)
    # apt's progress goes to standard error: standard output keeps only the figures.
    subprocess.run(sudo + ["apt-get", "install", "-y", "-qq", "--no-install-recommends"] + missing,
                   env=env, check=True, stdout=sys.stderr)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Network:
    """The project's local network (tests/network), started in a directory of its own."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="tertulix-bench-net.")
        os.rmdir(self.dir)  # start.sh creates and marks it
        self.env = {}

    def start(self):
        subprocess.run([os.path.join(ROOT, "tests", "network", "start.sh"), self.dir], check=True,
                       stdout=subprocess.DEVNULL)
        out = subprocess.run(["bash", "-c", 'source "$1/env" && env -0', "_", self.dir],
                             capture_output=True, check=True).stdout
        for item in out.split(b"\0"):
            key, _, value = item.decode().partition("=")
            if key.startswith("TERTULIX_"):
                self.env[key] = value
        self.plain_port = int(self.env["TERTULIX_IRC_PLAIN_PORT"])
        self.ca = self.env["TERTULIX_TEST_CA"]
        with open(os.path.join(self.dir, "network.json")) as f:
            self.config = json.load(f)

    def client_config(self, path, **overrides):
        """A network file for the client: every web endpoint on a closed loopback port."""
        config = dict(self.config)
        config.update(webApiBase=CLOSED_URL, oembedEndpoint=CLOSED_URL, geoIpBase=CLOSED_URL,
                      networkDomain="test.local", robotHost="robot.test.local")
        config.update(overrides)
        with open(path, "w") as f:
            json.dump(config, f)
        return path

    def stop(self):
        subprocess.run([os.path.join(ROOT, "tests", "network", "stop.sh"), self.dir],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(self.dir, ignore_errors=True)


def fresh_home(parent, name):
    """Environment variables of an empty home: no preferences, no history, no caches."""
    home = os.path.join(parent, name)
    dirs = {"HOME": home, "XDG_CONFIG_HOME": home + "/config", "XDG_DATA_HOME": home + "/data",
            "XDG_CACHE_HOME": home + "/cache", "XDG_RUNTIME_DIR": home + "/run"}
    for d in dirs.values():
        os.makedirs(d, mode=0o700, exist_ok=True)
    return dirs


def client_env(home, network_file, display=None):
    env = dict(os.environ)
    env.update(home)
    env.update(TERTULIX_NETWORK_CONFIG=network_file, TERTULIX_DEBUG="1")
    # No session bus: notifications and the keyring report themselves unavailable at once.
    env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + home["XDG_RUNTIME_DIR"] + "/no-bus"
    if display:
        env["DISPLAY"] = display
        env["QT_QPA_PLATFORM"] = "xcb"
    else:
        env["QT_QPA_PLATFORM"] = "offscreen"
    return env


class LogReader:
    """Reads a child's standard error line by line, stamping each with its arrival time."""

    def __init__(self, stream, keep_to=None):
        self.lines = []  # (monotonic seconds, text)
        self._cond = threading.Condition()
        self._keep = open(keep_to, "w") if keep_to else None
        self._thread = threading.Thread(target=self._run, args=(stream,), daemon=True)
        self._thread.start()

    def _run(self, stream):
        for raw in stream:
            text = raw.decode("utf-8", "replace").rstrip("\n")
            with self._cond:
                self.lines.append((time.monotonic(), text))
                self._cond.notify_all()
            if self._keep:
                self._keep.write(text + "\n")
        if self._keep:
            self._keep.close()

    def wait_for(self, needle, timeout):
        """The arrival time of the first line holding needle, or None."""
        deadline = time.monotonic() + timeout
        seen = 0
        with self._cond:
            while True:
                for when, text in self.lines[seen:]:
                    if needle in text:
                        return when
                seen = len(self.lines)
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self._cond.wait(left)

    def between(self, start, end):
        with self._cond:
            return [text for when, text in self.lines if start <= when <= end]


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLK_TCK  # utime + stime


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


# Mapping classes of an RSS breakdown, first match wins (substrings of the mapped path).
RSS_CLASSES = [
    ("Qt libraries", ("/libQt6",)),
    ("OpenSSL", ("/libssl.", "/libcrypto.")),
    ("C/C++ runtimes", ("/libc.so", "/libstdc++", "/libm.so", "/libgcc_s", "/ld-linux")),
    ("fonts", ("/fonts/", "/fontconfig/", ".ttf", ".otf", ".ttc")),
    ("GLib/GIO", ("/libglib-", "/libgio-", "/libgobject-", "/libgmodule-")),
    ("GTK", ("/libgtk-", "/libgdk-", "/libgdk_pixbuf", "/libpango", "/libcairo", "/libatk")),
    ("ICU", ("/libicu",)),
    ("X shared memory", ("/memfd:xorg", "/SYSV")),
]


def rss_breakdown(pid, program):
    """Resident kB by mapping class (/proc/PID/smaps): heap and anonymous memory, the program's
    own file, the classes above, other shared libraries, the rest."""
    totals = {}
    name = None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            head = line.split(None, 5)
            if "-" in head[0] and len(head) >= 5 and not line.startswith(("Rss", "Pss")):
                path = head[5].strip() if len(head) > 5 else ""
                if path in ("", "[heap]") or path.startswith("[anon"):
                    name = "heap and anonymous"
                elif os.path.realpath(path) == os.path.realpath(program):
                    name = "the executable"
                elif path.startswith("["):
                    name = "stacks and kernel pages"
                else:
                    name = next((c for c, keys in RSS_CLASSES if any(k in path for k in keys)),
                                "other libraries" if ".so" in path else "other files")
            elif line.startswith("Rss:"):
                totals[name] = totals.get(name, 0) + int(line.split()[1])
    return totals


def wait_cpu_settled(pids, quiet=0.02, window=1.5, timeout=600):
    """Waits until none of pids used more than `quiet` CPU seconds in the last `window`."""
    history = []
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        now = time.monotonic()
        history.append((now, [cpu_seconds(p) for p in pids]))
        old = [h for h in history if now - h[0] >= window]
        if old:
            base = old[-1][1]
            if all(c - b <= quiet for c, b in zip(history[-1][1], base)):
                return True
        time.sleep(0.25)
    return False


class XDisplay:
    """An Xvfb display of its own."""

    def __init__(self, size="1280x800"):
        # TERTULIX_BENCH_DISPLAY picks the first number to try (machines shared by several runs).
        first = os.environ.get("TERTULIX_BENCH_DISPLAY", "")
        self.number = int(first) if first.isdigit() else 400 + os.getpid() % 200
        while os.path.exists(f"/tmp/.X11-unix/X{self.number}"):
            self.number += 1
        self.name = f":{self.number}"
        self.proc = subprocess.Popen(["Xvfb", self.name, "-screen", "0", size + "x24",
                                      "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{self.number}"):
                break
            time.sleep(0.05)
        time.sleep(0.2)

    def stop(self):
        stop_process(self.proc)


def stop_process(proc, grace=5):
    if proc.poll() is not None:
        return
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


class PingRelay:
    """A TLS front of the IRC server's plain port for one client, in a thread of its own.

    Bytes pass unchanged in both directions, and the relay never holds back what the server
    sends: what the client has not read yet waits in the relay, as it would in the server's send
    queue. probe() slips "PING :<token>" in at the next line boundary, behind everything already
    received from the server, and returns the seconds until the client's PONG for it."""

    def __init__(self, upstream_port, certfile, keyfile):
        self.port = free_port()
        self._upstream = upstream_port
        self._ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        self._ctx.load_cert_chain(certfile, keyfile)
        self._loop = asyncio.new_event_loop()
        self._down = None  # the registered client's stream
        self._waiters = {}  # token -> (sent at, future)
        self._seq = 0
        self._count_needle = None
        self.counted = 0  # lines holding the needle passed to the client
        ready = threading.Event()
        self._thread = threading.Thread(target=self._run, args=(ready,), daemon=True)
        self._thread.start()
        ready.wait()

    def _run(self, ready):
        asyncio.set_event_loop(self._loop)
        self._server = self._loop.run_until_complete(
            asyncio.start_server(self._serve, "127.0.0.1", self.port, ssl=self._ctx))
        ready.set()
        self._loop.run_forever()

    async def _serve(self, reader, writer):
        up_reader, up_writer = await asyncio.open_connection("127.0.0.1", self._upstream)
        tail = b""

        async def server_to_client():
            nonlocal tail
            while data := await up_reader.read(1 << 16):
                data = tail + data
                cut = data.rfind(b"\r\n") + 2
                tail = data[cut:]
                if self._count_needle:
                    self.counted += data.count(self._count_needle, 0, cut)
                writer.write(data[:cut])  # unbounded on purpose: the relay is the send queue
            writer.close()

        async def client_to_server():
            pending = b""
            while data := await reader.read(1 << 16):
                # The connection that registers is the one probed (a client may open and close
                # one to try the port first).
                self._down = writer
                pending += data
                *lines, pending = pending.split(b"\r\n")
                for line in lines:
                    if line.startswith(b"PONG") and b":ingest-" in line:
                        token = line.rsplit(b":", 1)[1].decode()
                        if token in self._waiters:
                            sent, fut = self._waiters.pop(token)
                            fut.set_result(time.monotonic() - sent)
                        continue
                    up_writer.write(line + b"\r\n")
            up_writer.close()

        await asyncio.gather(server_to_client(), client_to_server(), return_exceptions=True)

    def _send_ping(self, fut):
        self._seq += 1
        token = f"ingest-{self._seq}"
        self._waiters[token] = (time.monotonic(), fut)
        self._down.write(f"PING :{token}\r\n".encode())

    def probe(self, timeout=120):
        """Seconds until the client answers a PING slipped in now; None after timeout."""
        if self._down is None:
            return None
        fut = self._loop.create_future()
        self._loop.call_soon_threadsafe(self._send_ping, fut)
        try:
            return asyncio.run_coroutine_threadsafe(asyncio.wait_for(asyncio.shield(fut),
                                                                     timeout), self._loop).result()
        except Exception:
            return None

    def count(self, needle):
        """Counts from now on the lines holding needle that pass to the client."""
        self.counted = 0
        self._count_needle = needle

    def wait_counted(self, n, timeout):
        deadline = time.monotonic() + timeout
        while self.counted < n and time.monotonic() < deadline:
            time.sleep(0.05)
        return self.counted >= n

    def stop(self):
        self._loop.call_soon_threadsafe(self._loop.stop)


class ChannelWatch:
    """A client on the plain port outside the channel: asks the server how many have joined."""

    def __init__(self, port, channel):
        self.channel = channel
        self._sock = socket.create_connection(("127.0.0.1", port), timeout=30)
        self._file = self._sock.makefile("rb")
        self._send("NICK benchwatch", "USER benchwatch 0 * :benchwatch")
        while " 001 " not in self._line():
            pass

    def _send(self, *lines):
        self._sock.sendall("".join(l + "\r\n" for l in lines).encode())

    def _line(self):
        line = irc_line(self._file)
        if line.startswith("PING"):
            self._send("PONG" + line[4:])
        return line

    def members(self):
        self._send(f"LIST {self.channel}")
        count = 0
        while True:
            parts = self._line().split()
            if len(parts) > 4 and parts[1] == "322" and parts[3].lower() == self.channel:
                count = int(parts[4])
            elif len(parts) > 1 and parts[1] == "323":
                return count

    def wait(self, test, timeout):
        """True once test(member count) holds, polling the server; False after timeout."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if test(self.members()):
                return True
            time.sleep(0.05)
        return False

    def close(self):
        try:
            self._send("QUIT")
        except OSError:
            pass
        self._sock.close()


def irc_line(sock_file):
    line = sock_file.readline()
    if not line:
        raise ConnectionError("the server closed the connection")
    return line.decode("utf-8", "replace").rstrip("\r\n")


def die(text):
    print("error: " + text, file=sys.stderr, flush=True)
    sys.exit(1)
