#!/usr/bin/env bash
# scripts/node-sirve.cjs reads the "engines" ranges npm writes in a lock: for each case, a lock
# with that one range, a Node version, and whether the version serves.
set -uo pipefail
raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
lock=$(mktemp)
trap 'rm -f "$lock"' EXIT
fallos=0
while IFS=';' read -r version rango sirve; do
  [ -n "$version" ] || continue
  printf '{"packages":{"":{},"node_modules/p":{"engines":{"node":"%s"}}}}' "$rango" >"$lock"
  obtenido=no
  node "$raiz/scripts/node-sirve.cjs" "$lock" "$version" >/dev/null && obtenido=si
  if [ "$obtenido" != "$sirve" ]; then
    echo "FALLO: Node $version con «$rango»: se esperaba $sirve, salió $obtenido" >&2
    fallos=$((fallos + 1))
  fi
done <<'CASOS'
20.19.0;^20.19.0 || >=22.12.0;si
20.18.9;^20.19.0 || >=22.12.0;no
22.11.0;^20.19.0 || >=22.12.0;no
23.0.0;^20.19.0 || ^22.12.0 || >=24.0.0;no
24.0.0;^20.19.0 || ^22.12.0 || >=24.0.0;si
18.20.4;>= 12.0.0;si
18.20.4;>= 20;no
21.7.0;20 || >=22;no
20.5.0;20 || >=22;si
12.22.6;>=v12.22.7;no
13.7.0;^10 || ^12 || ^13.7 || ^14 || >=15.0.1;si
15.0.0;^10 || ^12 || ^13.7 || ^14 || >=15.0.1;no
1.4.9;1.2 - 1.4;si
1.5.0;1.2 - 1.4;no
5.1.9;~5.1;si
5.2.0;~5.1;no
0.2.5;^0.2.3;si
0.3.0;^0.2.3;no
22.0.0;*;si
22.0.0;>=18 <22;no
22.0.0;la que sea;no
CASOS
[ "$fallos" -eq 0 ] && echo "los rangos de la tabla se leen como npm"
