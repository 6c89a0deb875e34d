# Sourced by the tests that make a Debian root. need_free_space DIR MEGABYTES WHAT skips (through
# the caller's skip) when the file system that holds DIR has less room than WHAT takes, with both
# figures: a disk that fills half-way through an unpack fails every test beside it as well.
# FROSTELLE_FREE_MB stands in for the disk's figure in the test of the skip.
need_free_space() {
    local dir=$1 need=$2 what=$3 free
    mkdir -p "$dir"
    free=${FROSTELLE_FREE_MB:-$(df -Pm "$dir" | awk 'NR == 2 { print $4 }')}
    if [ -n "$free" ] && [ "$free" -lt "$need" ]; then
        skip "$what takes about $need MB, and the disk that holds $dir has $free MB free"
    fi
}
