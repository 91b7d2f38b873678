#!/usr/bin/env bash
# First steps: installs what is needed, builds the plugin and the host tool
# `dy`, and shows the plugin at work on a scratch folder.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${KURMA:-}" = 0 ] || bash scripts/kur.sh >/dev/null
cmake --preset native >/dev/null
cmake --build build/native -j 2 --target dosya-yoneticisi dy >/dev/null
dy=build/native/arac/dy

ornek=/tmp/dy-ornek
rm -rf "$ornek"
mkdir -p "$ornek/belgeler"
printf 'merhaba dunya\n' >"$ornek/not.txt"
head -c 3000000 /dev/urandom >"$ornek/veri.bin"

goster() { echo; echo "\$ dy $*"; "$dy" "$@"; }
goster merhaba
goster ping
goster listele "Z:\\tmp\\dy-ornek"
goster yukle "$ornek/veri.bin" "Z:\\tmp\\dy-ornek\\belgeler\\kopya.bin"
goster indir "Z:\\tmp\\dy-ornek\\belgeler\\kopya.bin" "$ornek/geri.bin"
cmp "$ornek/veri.bin" "$ornek/geri.bin" && echo "(gidip gelen 3 MB bayt bayt ayni)"
goster kopyala "Z:\\tmp\\dy-ornek\\not.txt" "Z:\\tmp\\dy-ornek\\belgeler\\not.txt"
goster listele "Z:\\tmp\\dy-ornek\\belgeler"
goster sil --klasor "Z:\\tmp\\dy-ornek\\belgeler"
goster listele "Z:\\tmp\\dy-ornek"
echo
echo "Eklenti: build/native/eklentiler/dosya-yoneticisi-sdk/dosya-yoneticisi  Arac: $dy (dy --help)"
