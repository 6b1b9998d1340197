# Sourced by the scripts that run cmake, ctest and Wine. A bare `env -i`
# leaves PATH out of the environment: bash then searches a default of its
# own but passes none on, and cmake and ctest find their own files through
# it.
if ! printenv PATH >/dev/null; then
    export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
fi

# A path of this machine as Wine shows it, one a line: the prefix maps
# drive Z: to /. winepath would cut a path at 260 characters, where the
# host takes longer ones.
windows_path() {
    local path
    path=$(realpath "$1")
    printf 'Z:%s\n' "${path//\//\\}"
}
