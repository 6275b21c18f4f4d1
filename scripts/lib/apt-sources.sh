# Reading this machine's apt sources, shared by scripts/setup and
# scripts/test-on-debian. Source it from bash; it sets no shell options.
#
#   apt_source_entries [ROOT]   one line per binary (deb) entry: URI SUITE COMPONENTS...
#                               from ROOT/etc/apt (default /etc/apt): the deb822
#                               sources.list.d/*.sources and the one-line
#                               sources.list and sources.list.d/*.list
#   release_mirror SUITE [ROOT] the URI of the first entry for SUITE

apt_source_entries() {
  local etc=${1:-}/etc/apt f
  for f in "$etc"/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    # Stanzas are separated by blank lines; a field's value may go on over
    # lines that start with a space; "#" starts a comment line.
    awk '
      function flush(   t, u, s, nt, nu, ns, i, j, k, types, uris, suites) {
        if (tolower(field["enabled"]) != "no") {
          nt = split(field["types"], types, " ")
          nu = split(field["uris"], uris, " ")
          ns = split(field["suites"], suites, " ")
          for (i = 1; i <= nt; i++) if (types[i] == "deb")
            for (j = 1; j <= nu; j++) for (k = 1; k <= ns; k++)
              print uris[j], suites[k], field["components"]
        }
        delete field
        last = ""
      }
      /^#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]/ { if (last != "") { sub(/^[ \t]+/, ""); field[last] = field[last] " " $0 }; next }
      {
        name = tolower(substr($0, 1, index($0, ":") - 1))
        value = substr($0, index($0, ":") + 1)
        gsub(/^[ \t]+|[ \t]+$/, "", value)
        field[name] = value
        last = name
      }
      END { flush() }' "$f"
  done
  for f in "$etc"/sources.list "$etc"/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    awk '$1 == "deb" {
      sub(/^[ \t]*deb[ \t]+/, "")
      if ($0 ~ /^\[/) sub(/^\[[^]]*\][ \t]*/, "")
      print
    }' "$f"
  done
}

release_mirror() {
  apt_source_entries "${2:-}" | awk -v suite="$1" '$2 == suite { print $1; exit }'
}
