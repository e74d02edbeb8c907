#!/bin/sh
# Stands in for node while the sample comparison opens a DWG through the
# runtime: runs the real node and keeps the exit status, the stderr and a copy
# of the DXF the import wrote, so that ezdxf reads the very file the runtime
# read and the drawing is imported once.
# SKETVON_REAL_NODE: the node program; SKETVON_KEEP_IMPORT: where the copy goes.
"$SKETVON_REAL_NODE" "$@" 2>"$SKETVON_KEEP_IMPORT.err"
status=$?
cat "$SKETVON_KEEP_IMPORT.err" >&2
if [ "$status" -eq 0 ]; then
    for last; do :; done
    cp "$last" "$SKETVON_KEEP_IMPORT" || status=1
fi
echo "$status" >"$SKETVON_KEEP_IMPORT.status"
exit "$status"
