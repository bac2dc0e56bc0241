# Sourced by the scripts that build, package, benchmark or test on Debian:
#   install_missing PACKAGE...
# installs those of Debian's packages that are not installed, apt's lists updated once a
# run; without root, or when apt fails, it names what is missing and fails.
install_missing() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    local self
    self=$(basename "$(dirname "$0")")/$(basename "$0")
    if [ "$(id -u)" != 0 ]; then
        echo "$self: missing ${missing[*]}; as root: apt-get install ${missing[*]}" >&2
        return 1
    fi
    # Not marked as tests/run's, so that a stop leaves running a service that a package
    # starts; and in the foreground: a stop waits for apt, which stopped halfway leaves
    # the system's packages broken.
    if ! { { [ -n "${apt_updated:-}" ] || env -u MARVANE_TESTS_RUN apt-get update -qq; } &&
           apt_updated=1 &&
           env -u MARVANE_TESTS_RUN DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
               --no-install-recommends "${missing[@]}"; } >&2; then
        echo "$self: could not install ${missing[*]}" >&2
        return 1
    fi
}
