#!/usr/bin/env bash
# Kills the file-manager plugin with SIGKILL at random moments of uploads and
# copies, run after run, and checks that no target is ever left half-written
# and that a new upload completes afterwards (the driver: testler/oldurme.cpp).
#
#   scripts/oldurme_dongusu.sh [tur]     (default 200)
#
# DY_OLDURME       the driver (default build/native/testler/oldurme, built when missing)
# DY_EKLENTI_KOKU  the build whose plugin is killed (default build/native);
#                  with DY_WINE=1 a Windows build, run under Wine
# DY_TOHUM         the seed of an earlier run, to repeat its delays
# DY_WINEDEBUG     Wine's debug channels for the plugin (default -all)
set -euo pipefail
kok=$(cd "$(dirname "$0")/.." && pwd)
tur=${1:-200}
surucu=${DY_OLDURME:-$kok/build/native/testler/oldurme}
if [ ! -x "$surucu" ]; then
  cmake --build "$kok/build/native" --target oldurme dosya-yoneticisi -j 2
fi
export DY_EKLENTI_KOKU=${DY_EKLENTI_KOKU:-$kok/build/native}
exec "$surucu" "$tur" ${DY_TOHUM:+"$DY_TOHUM"}
