#!/usr/bin/env bash
# Writes the lines of its standard input into FILE (emptied first), keeping the file under MAX_BYTES:
# once it grows past them, the older half goes and the latest lines stay. One file, however long the
# writer runs.  Usage: some_program | scripts/keep_log.sh FILE MAX_BYTES
set -euo pipefail
export LC_ALL=C  # ${#line} counts bytes
file=$1
max=$2
: > "$file"
size=0
while IFS= read -r line || [ -n "$line" ]; do
    printf '%s\n' "$line" >> "$file"
    size=$((size + ${#line} + 1))
    if [ "$size" -gt "$max" ]; then
        # The latest half, from the first whole line in it.
        tail -c $((max / 2)) "$file" | tail -n +2 > "$file.tmp"
        mv "$file.tmp" "$file"
        size=$(stat -c %s "$file")
    fi
done
