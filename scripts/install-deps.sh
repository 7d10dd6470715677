#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with, 64-bit and 32-bit.
# Quiet when everything is already there; uses sudo when not root.
set -euo pipefail

# --with-i386: the 32-bit build too; --with-fuzz: clang and libFuzzer for scripts/fuzz.sh;
# --with-package: what scripts/package.sh builds and checks the Debian packages with.
want_i386=0 want_fuzz=0 want_package=0
for arg in "$@"; do
  case "$arg" in
    --with-i386) want_i386=1 ;;
    --with-fuzz) want_fuzz=1 ;;
    --with-package) want_package=1 ;;
  esac
done

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

pkgs=(cmake g++ make pkg-config qt6-base-dev libsodium-dev libgtest-dev
      libsqlite3-dev libssl-dev xmlsec1 libbenchmark-dev
      fonts-dejavu-core fonts-liberation xvfb xauth
      at-spi2-core dbus-daemon dbus-bin # the log benchmark's case with the accessibility bus on
      qt6-translations-l10n # Qt's own texts in Portuguese
      bash-completion # the completion test sources its helpers
      prometheus # promtool, which checks the metrics command's output
      ansible-core # ansible-playbook runs the fleet example against the local machine
      # The Zabbix example's test: the real agent, zabbix_get, the sudo the example runs the
      # program through, and YAML for reading the template.
      zabbix-agent zabbix-proxy-sqlite3 sudo python3 python3-yaml)
if [ "$want_i386" = 1 ]; then
  # qemu-user runs the 32-bit tests where the kernel cannot run 32-bit programs itself.
  pkgs+=(g++-multilib qt6-base-dev:i386 libsodium-dev:i386 libgtest-dev:i386
         libsqlite3-dev:i386 libssl-dev:i386 qemu-user)
fi

if [ "$want_package" = 1 ]; then
  # dpkg-shlibdeps and dpkg-buildflags (dpkg-dev), the icons drawn from the SVG (rsvg-convert),
  # the checks, and setpriv (util-linux) for the installed-program test run as root.
  pkgs+=(dpkg-dev file librsvg2-bin lintian desktop-file-utils appstream util-linux)
fi

if [ "$want_fuzz" = 1 ]; then
  pkgs+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$want_i386" = 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
