#!/usr/bin/env bash
# Installs the Debian packages the project needs. With no argument, what building and running
# the program needs; with --pruebas, also what the tests and benchmarks need; with --fuzz, also
# the compiler that builds the fuzz targets (tests/fuzz/fuzzear.sh).
# Idempotent and quiet; runs as root (or through sudo when it is on the machine).
set -euo pipefail

uso="uso: $0 [--pruebas] [--fuzz]"
pruebas=no
fuzz=no
for argumento in "$@"; do
  case "$argumento" in
    --pruebas) pruebas=si ;;
    --fuzz) fuzz=si ;;
    *) echo "$uso" >&2; exit 2 ;;
  esac
done

paquetes=(
  # toolchain
  build-essential cmake ninja-build pkg-config git ca-certificates
  # program libraries
  nlohmann-json3-dev libsodium-dev libbrotli-dev libcurl4-openssl-dev libssl-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libdbusmenu-glib-dev libnotify-dev
  libsecret-1-dev libcups2-dev libpolkit-gobject-1-dev
  # interface build (its packages come from the npm registry)
  nodejs npm
)
if [ "$pruebas" = si ]; then
  paquetes+=(
    # tests and benchmarks: a private X server (xvfb also gives xvfb-run), a private D-Bus
    # session with a Secret Service, a print server, a polkit authority, the test CA's tools
    googletest libgtest-dev libgmock-dev libbenchmark-dev openssl
    xvfb xauth dbus dbus-x11 gnome-keyring libsecret-tools cups cups-client polkitd
    # the end-to-end suite and the window tests: clicks and keys, screenshots, its private network, its browser
    # stand-in and the JSON it reads
    xdotool imagemagick iproute2 curl jq
    # the window tests' watchdog reads every thread's stack of a test that hangs
    gdb
    # the end-to-end suite's register-mode step: a window manager that grants full screen, and
    # xprop / xdpyinfo to read the window's state and the screen's size
    evilwm x11-utils
    # the interface's browser tests
    chromium
    # the static checks of the C++ sources (.clang-tidy); clang 19 is the first of Debian 12's
    # that reads the standard library's std::expected
    clang-tidy-19
  )
fi
if [ "$fuzz" = si ]; then
  # libFuzzer and the sanitizer runtimes; clang 19 is the first of Debian 12's that reads the
  # standard library's std::expected
  paquetes+=(clang-19 libclang-rt-19-dev)
fi

if [ "$(id -u)" -eq 0 ]; then como_root=(); else como_root=(sudo); fi

faltan=()
for p in "${paquetes[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    faltan+=("$p")
  fi
done

# node and npm may come from outside Debian on a developer machine; keep what works.
if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then
  filtrados=()
  for p in "${faltan[@]}"; do
    case "$p" in nodejs|npm) ;; *) filtrados+=("$p") ;; esac
  done
  faltan=("${filtrados[@]+"${filtrados[@]}"}")
fi

if [ "${#faltan[@]}" -eq 0 ]; then
  exit 0
fi

echo "Instalando paquetes: ${faltan[*]}"
export DEBIAN_FRONTEND=noninteractive
"${como_root[@]}" apt-get update -qq
"${como_root[@]}" apt-get install -y -qq --no-install-recommends "${faltan[@]}" >/dev/null
