#!/usr/bin/env bash
# Installs from Debian's packages what the project needs beyond a C++20
# compiler and CMake, when missing, and says what it installs:
#   --programs  make run: the compression libraries the programs read through
#   (default)   make test: those, GoogleTest, clang-14 and its libFuzzer
#               runtime, the reference solvers used as oracles (minisat,
#               cadical, picosat), dpkg-dev (the package test)
#   --bench     also what the benchmarks need: gnuplot, GNU time, python3,
#               GNU parallel (runs spread over several hosts)
#   --mpi       also Open MPI (optional, for the portfolio runner)
# Without root it names the missing packages and stops (exit 1).
set -euo pipefail

packages=(zlib1g-dev libbz2-dev liblzma-dev)
tests=(libgtest-dev clang-14 libclang-rt-14-dev minisat cadical picosat dpkg-dev)
[[ " $* " == *" --programs "* ]] || packages+=("${tests[@]}")
for arg in "$@"; do
    case $arg in
        --programs) ;;
        --bench) packages+=(gnuplot-nox time python3 parallel) ;;
        --mpi) packages+=(openmpi-bin libopenmpi-dev) ;;
        -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "usage: scripts/install-deps.sh [--programs] [--bench] [--mpi]" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    [[ $(dpkg-query -W -f='${Status}' "$p" 2>/dev/null) == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]] || ! command -v apt-get >/dev/null; then
    echo "missing Debian packages: ${missing[*]}" >&2
    echo "install them as root: apt-get install ${missing[*]}" >&2
    exit 1
fi
echo "installing missing Debian packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "installed: ${missing[*]}"
