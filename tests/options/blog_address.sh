#!/usr/bin/env bash
# The build option LLK_BLOG_ADDRESS (cmake/BlogAddress.cmake), where the
# window's link leads: a good address reaches ui/main_window_layout.h's
# MakerBlogAddress unchanged, and a bad one stops the configuration before
# anything is built or made from it.
#
#   blog_address.sh
#
# Configures this source tree in a scratch folder (the host tools only), and
# compiles a small program of the layout header that prints the address.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/lib/tmp.sh"
scratch=$(scratch_dir blog-address) || exit 1
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

cat >"$scratch/print.cpp" <<'CPP'
#include <cstdio>
#include "main_window_layout.h"
int main() {
    for (char16_t c : MakerBlogAddress)
        std::printf(c < 0x80 ? "%c" : "\\u%04x", static_cast<unsigned>(c));
}
CPP

# configure TREE VALUE: output in TREE.log.
configure() {
  cmake -S "$root" -B "$1" -DLLK_HOST_TOOLS_ONLY=ON -DCMAKE_BUILD_TYPE=Release "-DLLK_BLOG_ADDRESS=$2" >"$1.log" 2>&1
}

# Taken as they are: the default, and addresses with every kind of character
# a URI may hold, those that mean something to C++, a shell, make or CMake
# among them.
good=(
  "https://blog.quillo.example/"
  "http://quillo.example.org"
  "https://quillo.example.net:8443/llk/report?from=window&v=1.0#top"
  "https://quillo.example.net/~quillo/a;b,c=d+e*f(g)!h\$i%20k@l"
)
tree=$scratch/good
for address in "${good[@]}"; do
  if ! configure "$tree" "$address"; then
    fail "the configuration refused the good address '$address':"; tail -n 15 "$tree.log"
    continue
  fi
  if ! g++ -std=c++20 -I "$root/ui" -I "$tree/configured" "$scratch/print.cpp" -o "$scratch/print" 2>"$scratch/g++.log"; then
    fail "'$address': the layout header does not compile:"; head -n 15 "$scratch/g++.log"
    continue
  fi
  got=$("$scratch/print")
  if [ "$got" = "$address" ]; then
    pass "'$address' is MakerBlogAddress"
  else
    fail "configured with '$address', MakerBlogAddress is '$got'"
  fi
done

# Refused, each in a tree of its own: no header is written, and the error
# names the option.
bad=(
  ""
  "blog.quillo.example"
  "ftp://quillo.example/"
  "file:///C:/Windows/System32/calc.exe"
  "javascript:alert(1)"
  "HTTPS://quillo.example/"
  "https://"
  "https:///path"
  "https://quillo.example/a b"
  "https://quillo.example/\"+system(\"calc\")+\""
  "https://quillo.example/it's"
  "https://quillo.example/\"quoted\""
  "https://quillo.example/a\\b"
  "https://quillo.example/a"$'\t'"b"
  "https://quillo.example/a"$'\x01'
  "https://quillo.example/"$'\n'"#include <x>"
  "https://quillo.example/<script>"
  "https://quillo.example/{a}|^\`"
  "https://quillo.example/[x]"
  "https://例子.example/"
)
n=0
for address in "${bad[@]}"; do
  n=$((n + 1))
  tree=$scratch/bad-$n
  shown=$(printf '%q' "$address")
  if configure "$tree" "$address"; then
    fail "the configuration took the bad address $shown"
  elif ! grep -q 'LLK_BLOG_ADDRESS is ' "$tree.log"; then
    fail "the configuration failed on $shown, but not on the address:"; tail -n 15 "$tree.log"
  elif [ -e "$tree/configured/blog_address.h" ]; then
    fail "the bad address $shown was refused, but its header was written"
  else
    pass "refused: $shown"
  fi
done

[ "$failures" -eq 0 ]
