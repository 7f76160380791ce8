# apt.sh -- sourced by the build scripts (tools/setup.sh, web.sh, windows.sh):
# install_missing PACKAGE... installs, with apt-get, those of Debian's
# packages that are not installed yet, through sudo when not root, and does
# nothing when all are.  The caller names itself in apt_who for the line
# that says what is being installed.

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

install_missing() {
  local missing=() p
  for p in "$@"; do
    installed "$p" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "${apt_who:-setup}: installing ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  if ! "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
    "${sudo[@]}" apt-get update
    "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}
