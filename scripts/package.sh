#!/usr/bin/env bash
# Builds the Debian packages into dist/:  scripts/package.sh [amd64] [i386]  (both by default).
# Each is a tests-off Release build of the program and the simulated device (build/package-ARCH,
# kept, so a second run only repacks) with the distribution's hardening flags and without -Werror
# (BREVANT_WERROR=ON in the environment turns it on: the test command and CI build so),
# with the guide's pictures taken from it under Xvfb (scripts/guia.sh),
# packed by CPack with dependencies from dpkg-shlibdeps, then checked: lintian (an error fails,
# warnings are listed), desktop-file-validate and appstreamcli.
set -euo pipefail
cd "$(dirname "$0")/.."
arches=("$@")
[ ${#arches[@]} -eq 0 ] && arches=(amd64 i386)
deps=(--with-package)
for arch in "${arches[@]}"; do
  case "$arch" in
    amd64) ;;
    i386) deps+=(--with-i386) ;;
    *) echo "usage: $0 [amd64] [i386]" >&2; exit 2 ;;
  esac
done
bash scripts/install-deps.sh "${deps[@]}"

desktop-file-validate packaging/*.desktop
appstreamcli validate --no-net packaging/*.metainfo.xml

launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$PWD")}" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
mkdir -p dist
for arch in "${arches[@]}"; do
  dir=build/package-$arch
  args=(-DCMAKE_BUILD_TYPE=Release -DBREVANT_TESTS=OFF -DBREVANT_WERROR="${BREVANT_WERROR:-OFF}" -DBREVANT_PACKAGE=ON
        -DCPACK_PACKAGE_DIRECTORY="$PWD/$dir/cpack" "${launcher[@]}")
  [ "$arch" = i386 ] && args+=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-i386.cmake")
  # The distribution's flags for that architecture; CMake reads them from the environment when
  # it first configures, so the cache is made anew (the objects stay).
  # Less -g: the files are stripped into the package and no debug-symbols package is made, so
  # debug information would only slow the build.
  flags() {
    DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g \
      dpkg-architecture -a"$arch" -c dpkg-buildflags --get "$1" 2>/dev/null
  }
  rm -f "$dir/CMakeCache.txt"
  CFLAGS="$(flags CPPFLAGS) $(flags CFLAGS)" CXXFLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" LDFLAGS="$(flags LDFLAGS)" \
    cmake -S . -B "$dir" "${args[@]}" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
  # The guide's pictures, taken from the program being packed. Where the 32-bit program cannot
  # be driven (no emulator, too slow), the 64-bit program's pictures stand in: same sources.
  if ! bash scripts/guia.sh "$dir" "$dir/guia"; then
    if [ "$arch" = i386 ] && [ -f build/package-amd64/guia/index.html ]; then
      echo "== the 32-bit program's pictures failed: the guide takes the 64-bit program's"
      rm -rf "$dir/guia"; cp -r build/package-amd64/guia "$dir/guia"
    else
      exit 1
    fi
  fi
  rm -f "$dir"/cpack/*.deb
  (cd "$dir" && cpack -G DEB >/dev/null)
  deb=$(ls "$dir"/cpack/*.deb)
  cp "$deb" dist/
  echo "== $(basename "$deb")"
  dpkg-deb --field "$deb" Depends
  # Errors fail the run; the rest is shown for the record.
  lintian --fail-on error --display-level '>=warning' --tag-display-limit 0 "dist/$(basename "$deb")"
done
