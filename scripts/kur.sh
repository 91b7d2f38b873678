#!/usr/bin/env bash
# Installs everything the builds, tests and benchmarks need on Debian 12. Run as root.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
paketler=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  g++-mingw-w64-x86-64-posix
  wine wine64
  python3 procps time
)
apt-get update
apt-get install -y --no-install-recommends "${paketler[@]}"
# The peer for benchmarks only; recommends would pull in a full ssh server.
apt-get install -y --no-install-recommends openssh-client openssh-sftp-server
