# Shell helpers of the comparison scripts under bench/, sourced (POSIX sh):
#   . "$(dirname "$0")/../common/install.sh"

# Installs the named Debian packages (none: nothing), through sudo unless already root.
bench_apt_install() {
    [ "$#" -gt 0 ] || return 0
    bench_sudo=""
    [ "$(id -u)" -eq 0 ] || bench_sudo="sudo"
    $bench_sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $bench_sudo apt-get install -y --no-install-recommends "$@"
}

# Stops the script with a hint when the benchmark program $1 (CMake target $2 of build folder $3) is
# not built.
bench_require_program() {
    [ -x "$1" ] || { echo "build $1 first (cmake --build $3 --target $2)" >&2; exit 1; }
}
