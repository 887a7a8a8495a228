#!/usr/bin/env bash
# Builds the Debian package from BUILD (its programs already built) and checks
# it as a clean machine would meet it:
#   scripts/check-package.sh BUILD
# the package lists every program and manual page, depends on the
# compression libraries and on MPI only when satfolio links it, and unpacked
# into a scratch root its velmora and satfolio solve an example.
set -uo pipefail
build=$(realpath "$1")
scratch=$build/package-check
rm -rf "$scratch"
mkdir -p "$scratch"
fail=0
bad() { echo "FAIL: $*"; fail=1; }

cpack --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/*.deb 2>/dev/null | head -n 1)
[[ -n $deb ]] || { cat "$scratch/cpack.log"; echo "FAIL: cpack wrote no .deb"; exit 1; }
echo "package: $(basename "$deb")"

contents=$(dpkg-deb --contents "$deb")
programs=(velmora crandelvox satfolio satcheck)
[[ -x $build/satprep/satprep ]] && programs+=(satprep)
for p in "${programs[@]}"; do
    grep -q " \./usr/bin/$p$" <<<"$contents" || bad "no /usr/bin/$p in the package"
    grep -q " \./usr/share/man/man1/$p\.1" <<<"$contents" || bad "no manual page of $p in the package"
done

depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for lib in zlib1g libbz2 liblzma; do
    grep -q "$lib" <<<"$depends" || bad "Depends names no $lib"
done
if ldd "$build/satfolio/satfolio" | grep -q libmpi; then
    grep -q mpi <<<"$depends" || bad "satfolio links MPI but Depends names no MPI library"
else
    grep -q mpi <<<"$depends" && bad "Depends names MPI although satfolio does not link it"
fi

root=$scratch/root
dpkg-deb -x "$deb" "$root" || bad "dpkg-deb -x failed"
example=$root/usr/share/doc/satsolvers/examples/php_4_3_unsat.cnf
[[ -f $example ]] || bad "no examples in /usr/share/doc/satsolvers"
"$root/usr/bin/velmora" "$example" >"$scratch/velmora.out" 2>&1
rc=$?
[[ $rc -eq 20 ]] && grep -qx "s UNSATISFIABLE" "$scratch/velmora.out" ||
    bad "installed velmora on the pigeonhole example: exit $rc, expected 20 and s UNSATISFIABLE"
# satfolio finds the solvers installed beside it.
"$root/usr/bin/satfolio" "$root/usr/share/doc/satsolvers/examples/sat_small.cnf" -n 2 >"$scratch/satfolio.out" 2>&1
rc=$?
[[ $rc -eq 10 ]] || { cat "$scratch/satfolio.out"; bad "installed satfolio on sat_small.cnf: exit $rc, expected 10"; }
[[ $fail -eq 0 ]] && echo "the package installs and its programs run"
exit $fail
