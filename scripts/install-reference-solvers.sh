#!/usr/bin/env bash
# Installs what the benchmarks need from Debian's packages, when missing:
# the reference solvers minisat and cadical, gnuplot for the cactus plot and
# GNU time for processor time and peak memory.
set -euo pipefail

missing=()
command -v minisat >/dev/null || missing+=(minisat)
command -v cadical >/dev/null || missing+=(cadical)
command -v gnuplot >/dev/null || missing+=(gnuplot-nox)
[[ -x /usr/bin/time ]] || missing+=(time)

if [[ ${#missing[@]} -eq 0 ]]; then
    echo "minisat, cadical, gnuplot and GNU time are installed"
    exit 0
fi
sudo=
[[ $(id -u) -eq 0 ]] || sudo=sudo
echo "installing: ${missing[*]}"
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
