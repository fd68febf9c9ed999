# shellcheck shell=bash
# Sourced by the interface's scripts: makes `node` on PATH the project's own, the one Node that
# runs the interface's locked tools on every machine. Node's own build is fetched once from the
# npm registry, which carries it as the package node-linux-<arch>, checked against the digest
# below, kept in .node/ inside the project and put first on PATH for the running script alone:
# the system's Node (Debian 12's is 18.20.4, older than the locked Vite takes) is never changed.
# The machine's npm fetches it and installs the locked packages, running on the project's Node.

# The Node the project fetches, and the SHA-512 of each package (the registry's dist.integrity,
# in hexadecimal).
NODE_DEL_PROYECTO=22.24.0
declare -A NODE_DEL_PROYECTO_SHA512=(
  [x64]=bd960f941dc8bede095da8f8fc9c90cb714e80bf01ac4c04a0d3218c3039360cdf92eba862adda948e358ea7403233976d3a7551ce262ed914e1824579590a23
  [arm64]=f909eb171c3d051d7fb9c66a633d2f0e1813277b701ba342d30df3cce55175e26f486804d3db7e1564734f3d8844bd9e354918c76d96168036f032aa7bd98b1e
)
CARPETA_DE_NODES="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/.node"

# The registry's name for this machine's processor.
arquitectura_de_node() {
  case "$(uname -m)" in
    x86_64) echo x64 ;;
    aarch64) echo arm64 ;;
    *) echo "el registro de npm no trae Node para $(uname -m)" >&2; return 1 ;;
  esac
}

# traer_node VERSION SHA512: prints the folder of that Node (its bin/node), fetching the
# package node-linux-<arch>@VERSION into .node/ when it is not there yet.
traer_node() {
  local version=$1 esperado=$2 arquitectura carpeta temporal paquete
  arquitectura=$(arquitectura_de_node) || return 1
  carpeta="$CARPETA_DE_NODES/node-$version-linux-$arquitectura"
  if [ ! -x "$carpeta/bin/node" ]; then
    mkdir -p "$CARPETA_DE_NODES"
    temporal=$(mktemp -d "$CARPETA_DE_NODES/.trayendo-XXXXXX")
    if ! paquete=$(cd "$temporal" && npm pack "node-linux-$arquitectura@$version" \
                     --loglevel=error --no-fund --no-audit | tail -1) ||
       [ ! -s "$temporal/$paquete" ]; then
      rm -rf "$temporal"
      echo "no se pudo traer node-linux-$arquitectura@$version del registro de npm" >&2
      return 1
    fi
    if [ "$(sha512sum "$temporal/$paquete" | cut -d' ' -f1)" != "$esperado" ]; then
      rm -rf "$temporal"
      echo "node-linux-$arquitectura@$version no es el paquete esperado (otra suma SHA-512)" >&2
      return 1
    fi
    tar -xzf "$temporal/$paquete" -C "$temporal" package/bin/node package/LICENSE
    # Whole or not at all, even with two scripts fetching at once: a rename.
    mv -T "$temporal/package" "$carpeta" 2>/dev/null || [ -x "$carpeta/bin/node" ]
    rm -rf "$temporal"
  fi
  printf '%s\n' "$carpeta"
}

# usar_node_del_proyecto: puts the project's Node first on PATH for the running script,
# fetching it on first use. The machine's own Node, newer or older, never runs the interface's
# tools, so every machine (CI's as a plain Debian 12) builds and tests with the same Node.
usar_node_del_proyecto() {
  local raiz arquitectura carpeta faltan
  raiz="$(dirname "$CARPETA_DE_NODES")"
  arquitectura=$(arquitectura_de_node) || return 1
  carpeta="$CARPETA_DE_NODES/node-$NODE_DEL_PROYECTO-linux-$arquitectura"
  if [ ! -x "$carpeta/bin/node" ]; then
    {
      echo "La interfaz se construye y se prueba con Node $NODE_DEL_PROYECTO, el del proyecto: se"
      echo "trae una vez del registro de npm (paquete node-linux-$arquitectura, con su suma fijada)"
      echo "a .node/ dentro del proyecto. El Node del sistema no se usa para ella ni cambia."
    } >&2
  fi
  carpeta=$(traer_node "$NODE_DEL_PROYECTO" "${NODE_DEL_PROYECTO_SHA512[$arquitectura]}") ||
    return 1
  export PATH="$carpeta/bin:$PATH"
  # A lock that moves past the pinned Node says so here, before any tool fails on it.
  if ! faltan=$(node "$raiz/scripts/node-sirve.cjs" "$raiz/interfaz/package-lock.json"); then
    echo "Node $NODE_DEL_PROYECTO no satisface la interfaz: $faltan" >&2
    return 1
  fi
}

# paquetes_de_la_interfaz: installs the locked packages into interfaz/node_modules when they
# are missing or the lock file changed (run with the project's Node first on PATH).
paquetes_de_la_interfaz() {
  local interfaz instalado
  interfaz="$(dirname "$CARPETA_DE_NODES")/interfaz"
  instalado="$interfaz/node_modules/.quenlora-package-lock.json"
  if [ ! -d "$interfaz/node_modules" ] || ! cmp -s "$interfaz/package-lock.json" "$instalado"; then
    (cd "$interfaz" && npm ci --no-audit --no-fund --loglevel=error) || return 1
    cp "$interfaz/package-lock.json" "$instalado"
  fi
}
