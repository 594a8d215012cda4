#!/usr/bin/env bash
# Installs the Debian packages the project builds and runs with. Sourced by ./play and ./check.
# As root it installs what is missing (non-interactive); as any other user it prints the one
# apt-get line to run and stops.

PROJECT_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libpugixml-dev libpcre2-dev libsqlite3-dev
  libcurl4-openssl-dev libcpp-httplib-dev libssl-dev openssl ca-certificates
  openjdk-17-jdk-headless
  libcli11-dev
  libsdl2-dev libepoxy-dev libsdl2-ttf-dev libsdl2-image-dev fonts-dejavu-core fonts-nanum
  libsndfile1-dev libbullet-dev libimgui-dev libglm-dev
  xvfb xauth libgl1-mesa-dri fonts-droid-fallback
  libgoogle-gson-java
  libstb-dev
  libdw-dev
  libzip-dev
  python3-jsonschema
)

missing_packages() {
  local pkg status
  for pkg in "${PROJECT_PACKAGES[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || printf '%s\n' "$pkg"
  done
}

ensure_packages() {
  local missing
  mapfile -t missing < <(missing_packages)
  [[ ${#missing[@]} -eq 0 ]] && return 0
  if [[ $(id -u) -ne 0 ]]; then
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Run this once, then try again:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing missing Debian packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q || { echo "apt-get update failed" >&2; exit 1; }
  apt-get install -y -q --no-install-recommends "${missing[@]}" || { echo "apt-get install failed" >&2; exit 1; }
}
