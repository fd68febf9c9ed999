# Helpers of steps 3, 4, 6 (the lock) and 8, sourced by those steps on top of comun.sh.

# A click, as a person makes it, on the centre of the first element matching the CSS selector
# $2 in the web view showing host $1 (a product page). The page's CSS pixels are scaled by the
# view's zoom: its width on the screen over the page's own width.
clic_en_vista() {
  local host=$1 selector=$2 punto vista
  esperar "$selector a la vista en $host" \
    "pagina_en $host $(printf %q "const e = document.querySelector($(jq -n --arg s "$selector" '$s')); return !!e && opaco(e);")"
  vista=$(vista_de "$host")
  punto=$(pagina_en "$host" "const e = document.querySelector($(jq -n --arg s "$selector" '$s'));
    const c = e.getBoundingClientRect(), f = $(jq '.ancho' <<<"$vista") / window.innerWidth;
    return [Math.round((c.left + c.width / 2) * f), Math.round((c.top + c.height / 2) * f)];")
  [ -n "$punto" ] && [ "$punto" != "null" ] || fallar "no hay elemento $selector en $host"
  clic_en_pantalla $(( $(jq '.pantalla_x' <<<"$vista") + $(jq '.[0]' <<<"$punto") )) \
                   $(( $(jq '.pantalla_y' <<<"$vista") + $(jq '.[1]' <<<"$punto") ))
}
