# What the steps share (sourced by recorrido.sh): starting and stopping the program, reading
# its page and widgets through the GTK module, clicks and keys through xdotool, screenshots,
# and failing with the step's name.

export QUENLORA_EXTREMO_EJECUTABLE=$EXTREMO_QUENLORA
export QUENLORA_EXTREMO_ORDENES="$XDG_RUNTIME_DIR/extremo.sock"
export GTK_MODULES=$EXTREMO_MODULO
export LSAN_OPTIONS="suppressions=$EXTREMO_RAIZ/tests/lsan-gtk.supp:print_suppressions=0"
# The interface in Spanish whatever the machine says: the steps look for its texts.
export LANGUAGE=es
SALIDA=$EXTREMO_SALIDA
PASO=preparacion
pid_programa=
arranques=0

# Ends the walk naming the step, with a screenshot of the screen as it was.
# A step may define `diagnostico` to say, on standard error, what it saw of the failure.
fallar() {
  echo "FALLO en el paso $PASO: $*" >&2
  import -window root "$SALIDA/$PASO-fallo.png" 2>/dev/null
  if declare -F diagnostico >/dev/null; then diagnostico >&2 || true; fi
  # What every failure needs: the windows and views as the program holds them, and its log.
  echo "ventanas: $(ventanas 2>&1)" >&2
  # A program that stopped answering: where each of its threads stands.
  if [ -n "${pid_programa:-}" ] && kill -0 "$pid_programa" 2>/dev/null; then
    echo "pilas del programa ($pid_programa):" >&2
    timeout -k 5 150 gdb -batch -nx -iex 'set print thread-events off' -p "$pid_programa" -ex 'set pagination off' \
      -ex 'thread apply all bt 60' </dev/null >&2 2>&1 || true
  fi
  cp "$HOME/.local/share/com.quenlora.website/logs/quenlora.log" "$SALIDA/$PASO-fallo.log" 2>/dev/null &&
    echo "registro del programa: $SALIDA/$PASO-fallo.log" >&2
  exit 1
}

# A screenshot once the interface's finite animations have ended and two frames have been drawn
# since (the screen lags behind the page under the sanitizers).
captura() {
  esperar_en_pagina "el fin de las animaciones" '
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    return document.getAnimations().every((a) =>
      a.playState !== "running" || a.effect?.getComputedTiming().iterations === Infinity);'
  sleep 0.5
  import -window root "$SALIDA/$PASO-$1.png" || fallar "no se pudo capturar la pantalla"
}

# Helpers every page script may use: whether an element is drawn fully (its entrance
# animations over), and the elements of a selector whose text contains a text.
AYUDAS_JS='
const opaco = (e) => {
  for (let x = e; x; x = x.parentElement) if (parseFloat(getComputedStyle(x).opacity) < 1) return false;
  const c = e.getBoundingClientRect();
  return c.width > 0 && c.height > 0;
};
const con_texto = (selector, texto) =>
  [...document.querySelectorAll(selector)].filter((e) => e.textContent.includes(texto));
'

# Runs a function body in a web view ("app" or a host) and prints the awaited value as JSON.
pagina_en() {
  local vista=$1 cuerpo=$2
  curl -sS --fail-with-body --max-time 120 --unix-socket "$QUENLORA_EXTREMO_ORDENES" \
    -X POST --data-binary "$AYUDAS_JS$cuerpo" "http://programa/js?vista=$vista"
}
pagina() { pagina_en app "$1"; }

ventanas() {
  curl -sS --fail-with-body --max-time 120 --unix-socket "$QUENLORA_EXTREMO_ORDENES" \
    "http://programa/ventanas"
}

cookies_de() {
  curl -sS --fail-with-body --max-time 120 --unix-socket "$QUENLORA_EXTREMO_ORDENES" \
    -G --data-urlencode "url=$1" "http://programa/cookies"
}

# Waits until a command prints "true"; fails the step with $1 otherwise. The bound (120 s, or $3)
# is only for a real hang: a busy machine makes the walk slower, never red.
esperar() {
  local que=$1 orden=$2 limite=${3:-120} fin ultimo=
  fin=$(( $(date +%s) + limite ))
  while [ "$(date +%s)" -le "$fin" ]; do
    ultimo=$(eval "$orden" 2>&1)
    [ "$ultimo" = "true" ] && return 0
    sleep 0.2
  done
  fallar "no llegó: $que (lo último: ${ultimo:0:300})"
}

# The same, for a condition read from the program's page.
esperar_en_pagina() { esperar "$1" "pagina $(printf %q "$2")" "${3:-120}"; }

# Starts the program as the desktop does, with these arguments; waits until the module answers
# and the interface has drawn its first screen.
arrancar_programa() {
  arranques=$((arranques + 1))
  rm -f "$QUENLORA_EXTREMO_ORDENES"
  "$EXTREMO_QUENLORA" "$@" >"$SALIDA/programa-$arranques.log" 2>&1 &
  pid_programa=$!
  esperar "la ventana del programa" \
    "pagina 'return document.querySelector(\"#root\")?.children.length > 0'" 240
}

parar_programa() {
  [ -n "$pid_programa" ] || return 0
  kill "$pid_programa" 2>/dev/null
  wait "$pid_programa" 2>/dev/null
  pid_programa=
  rm -f "$QUENLORA_EXTREMO_ORDENES"
}

# The main window's X id.
ventana_principal() {
  xdotool search --onlyvisible --name '^Quenlora$' | head -1
}

enfocar() {
  local v
  v=$(ventana_principal)
  [ -n "$v" ] || fallar "no hay ventana principal"
  xdotool windowfocus --sync "$v" 2>/dev/null || xdotool windowfocus "$v"
}

# A click, as a person makes it, on the centre of the first element of the interface that
# matches the CSS selector $1 (and whose text contains $2, when given).
clic_en() {
  local selector=$1 texto=${2:-} punto origen buscar
  buscar="con_texto($(jq -n --arg s "$selector" '$s'), $(jq -n --arg t "$texto" '$t'))[0]"
  esperar_en_pagina "$selector «$texto» a la vista" "const e = $buscar; return !!e && opaco(e);"
  punto=$(pagina "const e = $buscar;
    if (!e) return null;
    const c = e.getBoundingClientRect(), r = window.devicePixelRatio || 1;
    return [Math.round((c.left + c.width / 2) * r), Math.round((c.top + c.height / 2) * r)];")
  [ "$punto" != "null" ] && [ -n "$punto" ] || fallar "no hay elemento $selector «$texto»"
  origen=$(ventanas | jq -c '[.[].vistas[] | select(.host == "app" and .visible)][0] |
                             [.pantalla_x, .pantalla_y]')
  clic_en_pantalla $(( $(jq '.[0]' <<<"$origen") + $(jq '.[0]' <<<"$punto") )) \
                   $(( $(jq '.[1]' <<<"$origen") + $(jq '.[1]' <<<"$punto") ))
}

clic_en_pantalla() {
  enfocar
  xdotool mousemove --sync "$1" "$2" click 1
}

teclas() {
  enfocar
  xdotool key --clearmodifiers "$@"
}

# The web view showing that host, as the module describes it (null when there is none).
vista_de() {
  ventanas | jq -c --arg h "$1" '[.[].vistas[] | select(.host == $h)][0]'
}

# Whether the web view of host $1 is shown exactly over the zone the interface reserves for
# product $2 (the element's rectangle times the device pixel ratio, from the main web view's
# corner), to the pixel; prints true or the two rectangles.
sobre_su_zona() {
  local vista zona principal
  vista=$(vista_de "$1")
  principal=$(vista_de app)
  zona=$(pagina "const e = document.querySelector('[data-producto=\"$2\"]');
    if (!e) return null;
    const c = e.getBoundingClientRect(), r = window.devicePixelRatio || 1;
    return [c.left * r, c.top * r, c.width * r, c.height * r];")
  jq -rn --argjson v "$vista" --argjson p "$principal" --argjson z "$zona" '
    if $v == null or $z == null or ($v.visible | not) then "sin vista o sin zona: \($v) \($z)"
    else [$p.x + $z[0], $p.y + $z[1], $z[2], $z[3]] as $e |
      if ([$v.x, $v.y, $v.ancho, $v.alto] | to_entries | all(((.value - $e[.key]) | fabs) < 1))
      then true else "vista \([$v.x, $v.y, $v.ancho, $v.alto]) zona \($e) en \($v.uri)" end
    end'
}

# A click on the element of a product page (host $1) that matches the selector $2, at the
# point of the screen where the product's view shows it.
clic_en_producto() {
  local host=$1 selector=$2 vista punto
  esperar "«$selector» en $host" "pagina_en $host 'const e = document.querySelector($(
    jq -n --arg s "$selector" '$s')); return !!e && opaco(e);'"
  vista=$(vista_de "$host")
  punto=$(pagina_en "$host" "const e = document.querySelector($(jq -n --arg s "$selector" '$s'));
    const c = e.getBoundingClientRect(), r = window.devicePixelRatio || 1;
    return [Math.round((c.left + c.width / 2) * r), Math.round((c.top + c.height / 2) * r)];")
  clic_en_pantalla $(( $(jq '.pantalla_x' <<<"$vista") + $(jq '.[0]' <<<"$punto") )) \
                   $(( $(jq '.pantalla_y' <<<"$vista") + $(jq '.[1]' <<<"$punto") ))
}

# The home panel with the three products of the double's person, drawn in full.
esperar_panel_de_inicio() {
  esperar_en_pagina "el panel de inicio con los tres productos" '
    const t = [...document.querySelectorAll("button.min-h-36")].filter(opaco).map((b) => b.textContent);
    return t.length === 3 && ["CRM", "Facturación", "Correo"].every((n) => t.some((x) => x.includes(n)));'
}
