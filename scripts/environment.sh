# Sourced by the scripts that run cmake and ctest. A bare `env -i` leaves
# PATH out of the environment: bash then searches a default of its own but
# passes none on, and cmake and ctest find their own files through it.
if ! printenv PATH >/dev/null; then
    export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
fi
