#!/usr/bin/env bash
# Builds both builds and runs every test:
#  - native unit tests and the end-to-end suite, which drives the native
#    binaries and the Windows .exe (under Wine) through real pipes;
#  - the Windows unit tests under Wine;
#  - the native unit tests again under AddressSanitizer + UndefinedBehaviorSanitizer;
#  - the runtime's concurrency tests, alone and with the file operations,
#    under ThreadSanitizer;
#  - each fuzz target for a bounded time (FUZZ_SANIYE, default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
kok=$PWD
is=${IS:-2}

export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$HOME/.wine-dosya-yoneticisi}
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== Wine prefix hazirlaniyor: $WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
fi
# One wineserver for the whole run: each Wine start is then cheap. It exits
# with 2 when one already serves this prefix, which is just as good.
wineserver -p 2>/dev/null || true

adim() { echo; echo "== $*"; }

adim "Windows derlemesi"
cmake --preset windows >/dev/null
cmake --build build/windows -j "$is"

adim "Yerel derleme"
cmake --preset native -DDY_WINDOWS_EXE="$kok/build/windows/eklentiler/dosya-yoneticisi-sdk/dosya-yoneticisi.exe" >/dev/null
cmake --build build/native -j "$is"

adim "Yerel testler ve uctan uca testler"
ctest --test-dir build/native --output-on-failure -j "$is"

adim "Windows birim testleri (Wine)"
ctest --test-dir build/windows --output-on-failure -j "$is"

adim "AddressSanitizer + UndefinedBehaviorSanitizer"
cmake --preset native-asan >/dev/null
cmake --build build/asan -j "$is"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan --output-on-failure -j "$is" -L birim

adim "ThreadSanitizer"
cmake --preset native-tsan >/dev/null
cmake --build build/tsan -j "$is" --target sdk_test eszamanli_test
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan --output-on-failure -R '^(sdk_test|eszamanli_test)$'

adim "Bulaniklastirma (libFuzzer, ASan + UBSan), hedef basina ${FUZZ_SANIYE:-60} s"
bash fuzz/calistir.sh "${FUZZ_SANIYE:-60}"

echo
echo "== Butun testler gecti"
