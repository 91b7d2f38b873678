#!/usr/bin/env bash
# Measures the plugin end to end against its peers (OpenSSH's sftp-server
# through sftp, ls, cp, rm) and prints one markdown table of medians.
# Plugin and peer alternate inside every round, first one then the other,
# on the same fixtures, so both see the same warm page cache.
#
# Sizes and counts, all overridable from the environment:
#   DY_BENCH_DIZIN  scratch folder (default /tmp/dy-bench; must be absolute)
#   BOYUT_MB        size of the transfer and copy file (1024)
#   LISTE_SAYI      files in the listed folder (100000)
#   SIL_SAYI, SIL_KLASOR  files and folders of each deleted tree (100000, 100)
#   PING_SAYI       one-at-a-time round trips (10000)
#   AKIS_SAYI, PENCERE    pipelined pings and how many in flight (200000, 1000)
#   TUR             rounds; the table shows medians (5)
#   DY_EKLENTI      a plugin binary to use instead of building the native one
set -euo pipefail
export LC_ALL=C

KOK=$(cd "$(dirname "$0")/.." && pwd)
DIZIN=${DY_BENCH_DIZIN:-/tmp/dy-bench}
BOYUT_MB=${BOYUT_MB:-1024}
LISTE_SAYI=${LISTE_SAYI:-100000}
SIL_SAYI=${SIL_SAYI:-100000}
SIL_KLASOR=${SIL_KLASOR:-100}
PING_SAYI=${PING_SAYI:-10000}
AKIS_SAYI=${AKIS_SAYI:-200000}
PENCERE=${PENCERE:-1000}
TUR=${TUR:-5}
SFTP_SUNUCU=${SFTP_SUNUCU:-/usr/lib/openssh/sftp-server}
# Raised malloc thresholds keep freed chunk buffers mapped; used only by the
# row that shows what page faults cost.
TUNABLES=glibc.malloc.trim_threshold=268435456:glibc.malloc.mmap_threshold=33554432

case $DIZIN in /*) ;; *) echo "DY_BENCH_DIZIN must be absolute" >&2; exit 1 ;; esac
for komut in sftp cmake; do command -v $komut >/dev/null || { echo "$komut missing" >&2; exit 1; }; done
[ -x "$SFTP_SUNUCU" ] || { echo "$SFTP_SUNUCU missing (openssh-sftp-server)" >&2; exit 1; }

bilgi() { echo "[tablo] $*" >&2; }

# --- build -----------------------------------------------------------------
bilgi "building (bench preset, native plugin)"
(cd "$KOK" && cmake --preset bench >/dev/null && cmake --build build/bench -j2 --target olcum json_bench >/dev/null)
OLCUM=$KOK/build/bench/bench/olcum
if [ -n "${DY_EKLENTI:-}" ]; then
  EKLENTI=$DY_EKLENTI
else
  (cd "$KOK" && cmake --preset native >/dev/null && cmake --build build/native -j2 --target dosya-yoneticisi >/dev/null)
  EKLENTI=$KOK/build/native/eklentiler/dosya-yoneticisi-sdk/dosya-yoneticisi
fi

# --- fixtures --------------------------------------------------------------
mkdir -p "$DIZIN"
BUYUK=$DIZIN/buyuk
BAYT=$((BOYUT_MB * 1048576))
if [ "$(stat -c %s "$BUYUK" 2>/dev/null || echo 0)" != "$BAYT" ]; then
  bilgi "making $BUYUK ($BOYUT_MB MiB)"
  head -c "$BAYT" /dev/urandom >"$BUYUK"
fi
# Downloads land here; a link, so that nothing can touch /dev/null itself.
ln -sfn /dev/null "$DIZIN/bos"
LISTE=$DIZIN/liste
if [ "$(ls -f "$LISTE" 2>/dev/null | wc -l)" != "$((LISTE_SAYI + 2))" ]; then
  bilgi "making $LISTE ($LISTE_SAYI files)"
  rm -rf "$LISTE"
  mkdir -p "$LISTE"
  (cd "$LISTE" && seq -f 'd%07g' 1 "$LISTE_SAYI" | xargs touch)
fi

agacKur() {
  rm -rf "$1"
  mkdir -p "$1"
  local k
  for ((k = 1; k <= SIL_KLASOR; k++)); do
    mkdir "$1/k$k"
    (cd "$1/k$k" && seq -f 'd%06g' 1 $((SIL_SAYI / SIL_KLASOR)) | xargs touch)
  done
}

# One statvfs request per line: the smallest round trip sftp can be asked for.
seq "$PING_SAYI" | sed "s|.*|df $DIZIN|" >"$DIZIN/ping.batch"
echo "df $DIZIN" >"$DIZIN/ping1.batch"
# A local command per line: what sftp itself spends on a line, no request.
seq "$PING_SAYI" | sed "s|.*|lpwd|" >"$DIZIN/yerel.batch"
echo "get $BUYUK $DIZIN/bos" >"$DIZIN/get.batch"
echo "put $BUYUK $DIZIN/yuklenen-sftp" >"$DIZIN/put.batch"

# --- measuring -------------------------------------------------------------
declare -A D  # figure -> space-separated values, one per round

ekle() { D[$1]="${D[$1]:-} $2"; }

# Runs olcum and files each "name value" line under PREFIX_name.
olc() {
  local onek=$1 cikti ad deger
  shift
  cikti=$("$OLCUM" "$@")
  while read -r ad deger; do ekle "${onek}_$ad" "$deger"; done <<<"$cikti"
}

# Seconds taken by a command, its output thrown away.
sure() {
  local bas=$EPOCHREALTIME
  "$@" >/dev/null
  awk -v a="$bas" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.6f", b - a }'
}

sftpBatch() { sftp -q -D "$SFTP_SUNUCU" -b "$1"; }

e_ping() {
  olc e ping "$EKLENTI" "$PING_SAYI"
  olc e akis "$EKLENTI" "$AKIS_SAYI" "$PENCERE"
}
p_ping() {
  local t1 tn ty
  t1=$(sure sftpBatch "$DIZIN/ping1.batch")
  tn=$(sure sftpBatch "$DIZIN/ping.batch")
  ty=$(sure sftpBatch "$DIZIN/yerel.batch")
  ekle p_rtt_us "$(awk -v a="$t1" -v b="$tn" -v n="$PING_SAYI" 'BEGIN { printf "%.3f", (b - a) / (n - 1) * 1e6 }')"
  ekle p_rttnet_us "$(awk -v a="$ty" -v b="$tn" -v n="$PING_SAYI" 'BEGIN { printf "%.3f", (b - a) / n * 1e6 }')"
}

e_liste() { olc e listele "$EKLENTI" "$LISTE" "$LISTE_SAYI"; }
p_liste() {
  ekle p_lsf_ms "$(awk -v s="$(sure ls -f "$LISTE")" 'BEGIN { print s * 1e3 }')"
  ekle p_lsl_ms "$(awk -v s="$(sure ls -l "$LISTE")" 'BEGIN { print s * 1e3 }')"
}

mbs() { awk -v s="$1" -v b="$BAYT" 'BEGIN { printf "%.1f", b / s / 1e6 }'; }

e_indir() {
  olc e_k1 indir "$EKLENTI" "$BUYUK" 1 boru "$DIZIN/bos"
  olc e_k4 indir "$EKLENTI" "$BUYUK" 4 boru "$DIZIN/bos"
  olc e_k4s indir "$EKLENTI" "$BUYUK" 4 soket "$DIZIN/bos"
  olc e_ciplak indir-ciplak "$EKLENTI" "$BUYUK" 4 "$DIZIN/bos"
  GLIBC_TUNABLES=$TUNABLES olc e_k4t indir "$EKLENTI" "$BUYUK" 4 boru "$DIZIN/bos"
}
p_indir() {
  ekle p_get_mbs "$(mbs "$(sure sftpBatch "$DIZIN/get.batch")")"
  olc p_boru ham boru "$BAYT"
  olc p_soket ham soket "$BAYT"
}

# Writes of the previous run are flushed first, so no run pays for another's.
temizle() {
  rm -f "$@"
  sync
}
e_yukle() {
  temizle "$DIZIN/yuklenen"
  olc e yukle "$EKLENTI" "$BUYUK" "$DIZIN/yuklenen"
}
p_yukle() {
  temizle "$DIZIN/yuklenen-sftp"
  ekle p_put_mbs "$(mbs "$(sure sftpBatch "$DIZIN/put.batch")")"
}

e_kopya() {
  temizle "$DIZIN/kopya"
  olc e kopyala "$EKLENTI" "$BUYUK" "$DIZIN/kopya"
}
p_kopya() {
  temizle "$DIZIN/kopya-cp"
  ekle p_cp_s "$(sure cp "$BUYUK" "$DIZIN/kopya-cp")"
}

e_sil() {
  agacKur "$DIZIN/agac"
  olc e sil "$EKLENTI" "$DIZIN/agac"
}
p_sil() {
  agacKur "$DIZIN/agac-rm"
  ekle p_rm_s "$(sure rm -rf "$DIZIN/agac-rm")"
}

bilgi "warming the caches"
cat "$BUYUK" >/dev/null
ls -f "$LISTE" >/dev/null
ls -l "$LISTE" >/dev/null

YUK_BAS=$(cut -d' ' -f1-3 /proc/loadavg)
BAS=$EPOCHSECONDS
for ((tur = 1; tur <= TUR; tur++)); do
  bilgi "round $tur/$TUR (load $(cut -d' ' -f1 /proc/loadavg))"
  for is in ping liste indir yukle kopya sil; do
    if ((tur % 2)); then e_$is; p_$is; else p_$is; e_$is; fi
  done
done
rm -f "$DIZIN/yuklenen" "$DIZIN/yuklenen-sftp" "$DIZIN/kopya" "$DIZIN/kopya-cp"
YUK_SON=$(cut -d' ' -f1-3 /proc/loadavg)
# Every round's value, for spread the medians hide.
for k in "${!D[@]}"; do echo "$k${D[$k]}"; done | sort >"$DIZIN/degerler.txt"

# --- the table ---------------------------------------------------------------
orta() {
  [ -n "${D[$1]:-}" ] || { echo "no values for $1" >&2; exit 1; }
  printf '%s\n' ${D[$1]} | sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'
}
enbuyuk() { printf '%s\n' ${D[$1]} | sort -g | tail -1; }

# satir LABEL PLUGIN PEER KIND LIMIT: KIND "le"/"ge" checks PLUGIN/PEER against
# LIMIT, "abs-le"/"abs-ge" checks PLUGIN alone, "-" has no target.
satir() {
  awk -v ad="$1" -v e="$2" -v p="$3" -v tur="$4" -v sinir="$5" 'BEGIN {
    oran = (p != "" && p + 0 != 0) ? sprintf("%.2f", e / p) : "—"
    hedef = "—"; tamam = ""
    if (tur == "le") { hedef = "ratio ≤ " sinir; tamam = (e / p <= sinir) ? "yes" : "**no**" }
    if (tur == "ge") { hedef = "ratio ≥ " sinir; tamam = (e / p >= sinir) ? "yes" : "**no**" }
    if (tur == "abs-le") { hedef = "≤ " sinir; tamam = (e <= sinir) ? "yes" : "**no**" }
    if (tur == "abs-lt") { hedef = "< " sinir; tamam = (e < sinir) ? "yes" : "**no**" }
    if (tur == "abs-ge") { hedef = "≥ " sinir; tamam = (e >= sinir) ? "yes" : "**no**" }
    printf "| %s | %s | %s | %s | %s %s |\n", ad, e, (p == "" ? "—" : p), oran, hedef, tamam
  }'
}
yuvarla() { awk -v x="$1" -v b="${2:-1}" 'BEGIN { printf "%.*f", b, x }'; }

RTT=$(orta p_rtt_us)
GET=$(yuvarla "$(orta p_get_mbs)")
BORU=$(yuvarla "$(orta p_boru_ham_mbs)")
SOKET=$(yuvarla "$(orta p_soket_ham_mbs)")
LSF=$(orta p_lsf_ms)
BELLEK=$(for k in e_k1 e_k4 e_k4s; do enbuyuk ${k}_indir_bellek_kb; done | sort -g | tail -1)
GB=$(awk -v b="$BAYT" 'BEGIN { printf "%g", b / 1073741824 }')

echo
echo "Rounds: $TUR, medians (every value: $DIZIN/degerler.txt). Load average (1, 5, 15 min) before: $YUK_BAS, after: $YUK_SON; $(nproc) cores; $((EPOCHSECONDS - BAS)) s."
echo "Plugin: $EKLENTI"
echo
echo "| figure | plugin | peer | ratio | target |"
echo "|---|---|---|---|---|"
satir "round trip p50, one at a time, client library (µs) vs sftp-server statvfs" "$(yuvarla "$(orta e_ping_istemci_p50_us)")" "$(yuvarla "$RTT")" le 1.0
satir "round trip p99, client library (µs) vs sftp-server mean" "$(yuvarla "$(orta e_ping_istemci_p99_us)")" "$(yuvarla "$RTT")" - -
satir "round trip p50, bare one-thread host (µs) vs sftp-server" "$(yuvarla "$(orta e_ping_ciplak_p50_us)")" "$(yuvarla "$RTT")" le 1.0
satir "round trip p50, bare host (µs) vs sftp-server net of sftp's own per-line cost" "$(yuvarla "$(orta e_ping_ciplak_p50_us)")" "$(yuvarla "$(orta p_rttnet_us)")" le 1.0
satir "round trip p99, bare one-thread host (µs)" "$(yuvarla "$(orta e_ping_ciplak_p99_us)")" "" - -
satir "pipelined pings/s, window $PENCERE, client library vs sftp requests/s" "$(yuvarla "$(orta e_akis_istemci_hz)" 0)" "$(yuvarla "$(awk -v r="$RTT" 'BEGIN { print 1e6 / r }')" 0)" abs-ge 200000
satir "pipelined pings/s, window $PENCERE, bare host" "$(yuvarla "$(orta e_akis_ciplak_hz)" 0)" "" abs-ge 200000
satir "list $LISTE_SAYI files (ms) vs ls -f" "$(yuvarla "$(orta e_listele_ms)")" "$(yuvarla "$LSF")" le 2.0
satir "list $LISTE_SAYI files (ms) vs ls -l" "$(yuvarla "$(orta e_listele_ms)")" "$(yuvarla "$(orta p_lsl_ms)")" le 0.2
satir "list: plugin peak memory (MB)" "$(awk -v k="$(enbuyuk e_listele_bellek_kb)" 'BEGIN { printf "%.1f", k / 1024 }')" "" - -
satir "download $GB GiB, oku K=1, pipe (MB/s) vs sftp get" "$(yuvarla "$(orta e_k1_indir_mbs)")" "$GET" - -
satir "download, oku K=4, pipe (MB/s) vs raw pipe, same base64 bytes" "$(yuvarla "$(orta e_k4_indir_mbs)")" "$BORU" ge 0.9
satir "download, oku K=4, socketpair (MB/s) vs sftp get" "$(yuvarla "$(orta e_k4s_indir_mbs)")" "$GET" ge 1.0
satir "download, oku K=4, socketpair (MB/s) vs raw socketpair" "$(yuvarla "$(orta e_k4s_indir_mbs)")" "$SOKET" - -
satir "download, K=4 pipe, bare one-thread host (MB/s) vs raw pipe (diagnostic)" "$(yuvarla "$(orta e_ciplak_indir_mbs)")" "$BORU" - -
satir "download, K=4 pipe, glibc trim/mmap thresholds raised (MB/s) vs raw pipe (diagnostic)" "$(yuvarla "$(orta e_k4t_indir_mbs)")" "$BORU" - -
satir "download: plugin peak memory, worst run (MB)" "$(awk -v k="$BELLEK" 'BEGIN { printf "%.1f", k / 1024 }')" "" abs-lt 16
satir "upload $GB GiB, yaz one chunk in flight (MB/s) vs sftp put" "$(yuvarla "$(orta e_yukle_mbs)")" "$(yuvarla "$(orta p_put_mbs)")" ge 0.7
satir "upload: plugin peak memory, worst run (MB)" "$(awk -v k="$(enbuyuk e_yukle_bellek_kb)" 'BEGIN { printf "%.1f", k / 1024 }')" "" - -
satir "kopyala $GB GiB (s) vs cp" "$(yuvarla "$(orta e_kopyala_s)" 3)" "$(yuvarla "$(orta p_cp_s)" 3)" le 1.3
satir "sil tree of $SIL_SAYI files in $SIL_KLASOR folders (s) vs rm -rf" "$(yuvarla "$(orta e_sil_s)" 3)" "$(yuvarla "$(orta p_rm_s)" 3)" le 1.1
