# Shared by scripts/run and scripts/test: the Debian packages we build and test on, and the build.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${TERTULIX_BUILD_DIR:-$ROOT/build}"
# The ASan + UBSan build (clang), which also holds the fuzz targets.
SANITIZE_DIR="${TERTULIX_SANITIZE_DIR:-$ROOT/build-sanitize}"

PACKAGES=(
    build-essential cmake ninja-build ccache pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-websockets-dev qt6-multimedia-dev qt6-speech-dev
    qt6-svg-dev qt6-httpserver-dev qt6-declarative-dev qt6-webengine-dev qt6-webchannel-dev
    qcoro-qt6-dev qtkeychain-qt6-dev libxkbcommon-dev
    libbenchmark-dev
    clang llvm lld valgrind heaptrack
    fonts-dejavu-core fonts-noto-color-emoji
    fonts-noto-core fonts-roboto fonts-liberation2 fonts-comic-neue
    libssl-dev nodejs
    libgif-dev qt6-image-formats-plugins libqrencode-dev libfontconfig-dev
    libmd4c-dev libsource-highlight-dev unicode-data python3
    inspircd anope znc openssl dbus-daemon
    gnome-keyring
    pulseaudio sound-theme-freedesktop gstreamer1.0-plugins-base gstreamer1.0-plugins-good lame
    qt6-speech-speechd-plugin speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
    qt6-translations-l10n
)

as_root() {
    if [[ $(id -u) -eq 0 ]]; then
        "$@"
    else
        sudo "$@"
    fi
}

# An ordinary user needs sudo for what only root may do; ask for it now, not after the build.
ensure_root_access() {
    [[ $(id -u) -eq 0 ]] && return 0
    if ! command -v sudo >/dev/null; then
        echo "error: $1 necesita root: ejecuta este script como root o instala sudo" >&2
        exit 1
    fi
    echo "==> sudo: $1"
    sudo -v
}

missing_packages() {
    local p
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" \
            || echo "$p"
    done
}

ensure_packages() {
    local missing
    mapfile -t missing < <(missing_packages)
    if ((${#missing[@]} > 0)); then
        ensure_root_access "instalar los paquetes de Debian que faltan"
        echo "==> Instalando paquetes: ${missing[*]}"
        as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
            "${missing[@]}"
    fi
    # The Debian packages of the IRC daemons start nothing here, but a system that runs them as
    # services would hold the default ports; our network uses free ports either way.
}

# The call page's media client, from npm at the versions package-lock.json names (npm checks
# each package against its recorded hash).
ensure_media_client() {
    local page="$ROOT/src/platform/media_page"
    if [[ ! -f "$page/node_modules/livekit-client/dist/livekit-client.umd.js" ]]; then
        echo "==> Instalando el cliente de medios (npm ci)"
        (cd "$page" && npm ci --no-audit --no-fund --no-update-notifier --ignore-scripts)
    fi
}

# CMake's own variable chooses how many compilers run at once; every core by default.
JOBS="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

# Builds the given targets, or everything (tests and benchmarks too) when none is given.
build() {
    if (($# > 0)); then
        echo "==> Compilando el cliente en $BUILD_DIR ($JOBS a la vez; la primera vez tarda" \
            "varios minutos, después solo lo que cambió)"
    else
        echo "==> Compilando el cliente, las pruebas y los benchmarks en $BUILD_DIR ($JOBS a la vez)"
    fi
    # Line tables keep backtraces readable at a third of the disk full debug info takes.
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
    local targets=()
    (($# > 0)) && targets=(--target "$@")
    cmake --build "$BUILD_DIR" --parallel "$JOBS" "${targets[@]}"
}

build_sanitized() {
    echo "==> Compilando con ASan y UBSan en $SANITIZE_DIR"
    cmake -S "$ROOT" -B "$SANITIZE_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
        -DCMAKE_CXX_COMPILER=clang++ -DTERTULIX_FUZZ=ON -DTERTULIX_BUILD_BENCH=OFF >/dev/null
    cmake --build "$SANITIZE_DIR" --parallel "$JOBS"
}
