#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need.
# Idempotent: asks apt only for packages that are not installed yet.
#   install-deps.sh          build and run
#   install-deps.sh test     also the test runners and the third-party test corpus
#   install-deps.sh bench    the same, and the peers the benchmarks are set beside
set -eu

packages="cmake ninja-build g++ make pkg-config
  libsdl2-dev libgl-dev libgl1-mesa-dri libegl-dev
  libopenal-dev libsndfile1-dev openarena-data openarena-081-textures unzip
  libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-comic-neue
  libgtk-3-dev libturbojpeg0-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev"
if [ "${1:-}" = "test" ] || [ "${1:-}" = "bench" ]; then
  packages="$packages xvfb xauth x11-utils xfonts-base fonts-dejavu-extra python3 clang-format
    openarena-081-maps openarena-081-textures assimp-testmodels libassimp-dev"
fi
if [ "${1:-}" = "bench" ]; then
  packages="$packages libirrlicht-dev"
fi

missing=""
for p in $packages; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  case "$status" in
    *" installed") ;;
    *) missing="$missing $p" ;;
  esac
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# Another installation may hold the package lock for a while: wait for it.
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
# shellcheck disable=SC2086
$sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends $missing
