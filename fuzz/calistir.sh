#!/usr/bin/env bash
# Builds every fuzz target with libFuzzer and runs each in turn for a while.
#   fuzz/calistir.sh [seconds per target, default 60]
# Outside the CMake build on purpose: it needs clang and its fuzzer runtime,
# which the normal build does not. Exits non-zero when a target fails to
# build or finds a crash; the crashing input lands in build/fuzz/cokus/<target>/.
set -euo pipefail

SURE=${1:-60}
KOK=$(cd "$(dirname "$0")/.." && pwd)
FUZZ=$KOK/fuzz
CIKTI=$KOK/build/fuzz
SDK=$KOK/eklentiler/sdk
DY=$KOK/eklentiler/dosya-yoneticisi-sdk
CXX=${CXX:-clang++-14}
BAYRAKLAR=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
           -Wall -Wextra -I"$SDK" -I"$DY" -I"$FUZZ")

# The runtime and the plugin as the POSIX build links them: every source but
# the tests, the entry, the fault double and the Windows layers. Found, not
# listed, so that a new source file cannot be missed here.
posixKutuphanesi() {
  local k
  for k in "$SDK"/*.cpp "$DY"/*.cpp; do
    case ${k##*/} in *_test.cpp | *_win32.cpp | main.cpp | sahte_*) ;; *) printf '%s ' "$k" ;; esac
  done
}

HEDEFLER=(cerceve_fuzz veri_fuzz yol_fuzz base64_fuzz)
# What each target links, beyond its own file.
declare -A KAYNAKLAR=(
  [cerceve_fuzz]="$SDK/json.cpp $SDK/cerceve.cpp $SDK/akis.cpp"
  # The adapters pull in the operations, the runtime object and the POSIX layers.
  [veri_fuzz]="$(posixKutuphanesi)"
  [yol_fuzz]="$DY/yol.cpp"
  [base64_fuzz]="$DY/base64.cpp"
)
declare -A SOZLUKLER=(
  [cerceve_fuzz]="$FUZZ/sozluk/json.dict $FUZZ/sozluk/cerceve.dict"
  [veri_fuzz]="$FUZZ/sozluk/json.dict"
  [yol_fuzz]="$FUZZ/sozluk/yol.dict"
  [base64_fuzz]=""
)

mkdir -p "$CIKTI/nesne"

# One object per source, rebuilt when the source or any header is newer; its
# name is left in NESNE (no subshell, so a failed compile stops the script).
nesne() {
  local kaynak=$1 hedef
  hedef=$CIKTI/nesne/$(basename "$(dirname "$kaynak")")_$(basename "${kaynak%.cpp}").o
  if [[ ! -f $hedef || $kaynak -nt $hedef ]] ||
     [[ -n $(find "$SDK" "$DY" "$FUZZ" -name '*.h' -newer "$hedef" -print -quit) ]]; then
    echo "derleniyor: ${kaynak#"$KOK"/}"
    "$CXX" "${BAYRAKLAR[@]}" -c "$kaynak" -o "$hedef"
  fi
  NESNE=$hedef
}

for h in "${HEDEFLER[@]}"; do
  nesneler=()
  for k in $FUZZ/$h.cpp ${KAYNAKLAR[$h]}; do nesne "$k"; nesneler+=("$NESNE"); done
  yeni=0
  for n in "${nesneler[@]}"; do [[ $n -nt $CIKTI/$h ]] && yeni=1; done
  [[ -x $CIKTI/$h && $yeni == 0 ]] || "$CXX" "${BAYRAKLAR[@]}" "${nesneler[@]}" -pthread -o "$CIKTI/$h"
done

# Corpus per target: kept between runs, topped up from the seeds each time.
# The conformance texts go in once; the fuzzer reduces and renames its own.
tohumla() {
  local h=$1 korpus=$CIKTI/korpus/$1 f
  mkdir -p "$korpus"
  cp -n "$FUZZ/tohum/$h/"* "$korpus/"
  [[ ! -f $korpus/.jsontestsuite ]] || return 0
  case $h in
    veri_fuzz) cp -n "$KOK"/testler/veri/jsontestsuite/*.json "$korpus/" ;;
    cerceve_fuzz)
      # Each conformance text as the body of one frame.
      for f in "$KOK"/testler/veri/jsontestsuite/*.json; do
        { printf 'Content-Length: %d\r\n\r\n' "$(stat -c %s "$f")"; cat "$f"; } >"$korpus/$(basename "$f")"
      done ;;
  esac
  touch "$korpus/.jsontestsuite"
}

declare -A SAYI SONUC
hata=0
for h in "${HEDEFLER[@]}"; do
  tohumla "$h"
  mkdir -p "$CIKTI/cokus/$h"
  secenekler=(-max_total_time="$SURE" -print_final_stats=1 -timeout=30
              -artifact_prefix="$CIKTI/cokus/$h/")
  if [[ -n ${SOZLUKLER[$h]} ]]; then
    cat ${SOZLUKLER[$h]} >"$CIKTI/$h.dict"
    secenekler+=(-dict="$CIKTI/$h.dict")
  fi
  echo "== $h: $SURE s (kayit: build/fuzz/$h.log)"
  if "$CIKTI/$h" "${secenekler[@]}" "$CIKTI/korpus/$h" >"$CIKTI/$h.log" 2>&1; then
    SONUC[$h]=tamam
  else
    SONUC[$h]=COKTU
    hata=1
    grep -E '^(ihlal|==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)' "$CIKTI/$h.log" || tail -n 30 "$CIKTI/$h.log"
  fi
  SAYI[$h]=$(sed -n 's/^stat::number_of_executed_units: *//p' "$CIKTI/$h.log" | tail -n 1)
done

echo
printf '%-14s %-8s %s\n' hedef sonuc calisma
for h in "${HEDEFLER[@]}"; do printf '%-14s %-8s %s\n' "$h" "${SONUC[$h]}" "${SAYI[$h]:-?}"; done
exit $hata
