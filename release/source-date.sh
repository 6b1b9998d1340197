# Sourced by the archive scripts: the time every file of an archive
# carries, so that the same commit gives the same bytes. The commit's own
# time in a clone of the project; outside one, the start of the project's
# first year. SOURCE_DATE_EPOCH set by the caller wins.
if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
    SOURCE_DATE_EPOCH=1767225600
    if [[ $(git -C "$root" rev-parse --show-toplevel 2>/dev/null) == "$root" ]]; then
        SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
    fi
fi
