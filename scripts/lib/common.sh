# Shared by the scripts under scripts/ (sourced, never run). A script's standard
# output carries only what a caller may read from it; progress and messages go
# to standard error.

# say TEXT...: a message for the person running the script.
say() { echo "$*" >&2; }

# die TEXT...: the message, then the script ends with status 1.
die() {
  say "$@"
  exit 1
}

# run_logged WHAT LOG COMMAND...: COMMAND with all its output in LOG. When it
# fails, the end of LOG (from ninja's first failure when there is one) and
# "WHAT failed (log: LOG)" go to standard error, and the status is 1. Callers
# check it explicitly: under `if !` or `||` bash's errexit is off.
run_logged() {
  local what=$1 log=$2
  shift 2
  mkdir -p "$(dirname "$log")"
  if "$@" >"$log" 2>&1; then
    return 0
  fi
  grep -A30 -m1 '^FAILED:' "$log" >&2 || tail -n 60 "$log" >&2
  say "$what failed (log: $log)"
  return 1
}

# install_missing PACKAGE...: installs those of Debian's PACKAGEs that are not
# installed yet (apt's output kept off standard output). Silent when none is
# missing. TW_APT_UPDATE=1 asks for an index update even then.
install_missing() {
  local installed missing=() p
  # One dpkg-query for all: it prints a line only for packages it knows.
  installed=$(dpkg-query -W -f='${Status} ${Package}\n' "$@" 2>/dev/null |
    sed -n 's/^install ok installed //p' || true)
  for p in "$@"; do
    grep -qx -- "$p" <<<"$installed" || missing+=("$p")
  done
  [[ ${#missing[@]} -eq 0 && ${TW_APT_UPDATE:-0} != 1 ]] && return 0

  local sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  # Another apt run (a second build, an unattended upgrade) may hold the lock: wait for it.
  local apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900)
  "${sudo[@]}" "${apt[@]}" update -qq >&2 || die "Updating apt's package lists failed (apt-get update)"
  [[ ${#missing[@]} -eq 0 ]] && return 0
  say "Installing: ${missing[*]}"
  "${sudo[@]}" "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" >&2 ||
    die "Installing ${missing[*]} failed (apt-get install)"
  # An install that reports success but leaves a package out must not pass.
  installed=$(dpkg-query -W -f='${Status} ${Package}\n' "${missing[@]}" 2>/dev/null |
    sed -n 's/^install ok installed //p' || true)
  for p in "${missing[@]}"; do
    grep -qx -- "$p" <<<"$installed" || die "apt-get did not install $p"
  done
}

# release_clang_version: the major version of this Debian release's own clang
# (the clang-N its `clang` package depends on: 14 on Debian 12, 19 on 13), whose
# libFuzzer is libfuzzer-N-dev. Asks apt, updating its lists once if they are
# missing.
release_clang_version() {
  local v
  v=$(apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n1)
  if [[ -z $v ]]; then
    local sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq >&2 ||
      die "Updating apt's package lists failed (apt-get update)"
    v=$(apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n1)
  fi
  [[ -n $v ]] || die "apt knows no clang-N that this release's clang package depends on"
  echo "$v"
}
