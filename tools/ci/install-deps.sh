#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the program need.
set -euo pipefail
usage="usage: tools/ci/install-deps.sh   (no arguments: installs with apt-get what is missing)"
case ${1-} in
  -h|--help) echo "$usage"; exit 0 ;;
esac
if [ $# -ne 0 ]; then echo "$usage" >&2; exit 2; fi
packages=(
  build-essential cmake ninja-build pkg-config g++ clang libclang-rt-14-dev lld
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libbox2d-dev libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libopenal-dev libvorbis-dev
  libpng-dev nlohmann-json3-dev libpugixml-dev libcurl4-openssl-dev
  xvfb xauth procps python3
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
