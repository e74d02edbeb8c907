#!/bin/bash
# Renders every sample drawing that opens, each layout, with sketvon-render and with
# ezdxf's drawing add-on, for looking at side by side:
#   render_samples.sh BUILD_DIR OUT_DIR [SAMPLE_DIR]
# Writes OUT_DIR/<version>_<file>_<layout>.png and OUT_DIR/ezdxf/<same>.png (DWG
# files reach ezdxf through the DXF of the DWG import) and lists what failed.
set -u
build=$1
out=$2
samples=${3:-$(dirname "$0")/../../tests/data/drawings}
render="$build/bin/sketvon-render"
import="$build/bin/sketvon/dwgimport/dwgimport.mjs"
ezdxf="$(dirname "$0")/ezdxf_render.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out/ezdxf"
find "$samples" -type f \( -iname '*.dxf' -o -iname '*.dwg' \) | sort | while read -r file; do
    version=$(basename "$(dirname "$file")")
    name=$(basename "$file")
    stem="${version}_${name%.*}_${name##*.}"
    if ! layouts=$("$render" "$file" --list-layouts 2>"$work/err"); then
        echo "does not open: $file: $(tail -1 "$work/err")"
        continue
    fi
    dxf=$file
    case "$name" in
    *.dwg|*.DWG)
        dxf="$work/$stem.dxf"
        node "$import" "$file" "$dxf" 2>/dev/null || dxf=
        ;;
    esac
    while read -r layout; do
        [ -z "$layout" ] && continue
        safe=$(echo "$layout" | tr -c 'A-Za-z0-9_.\n-' '_')
        png="$out/${stem}_${safe}.png"
        "$render" "$file" "$png" --layout "$layout" 2>"$work/err" || echo "render failed: $file [$layout]: $(tail -1 "$work/err")"
        if [ -n "$dxf" ]; then
            /usr/bin/python3 "$ezdxf" "$dxf" "$out/ezdxf/${stem}_${safe}.png" --layout "$layout" >/dev/null 2>"$work/err" ||
                echo "ezdxf failed: $file [$layout]: $(tail -1 "$work/err")"
        fi
    done <<<"$layouts"
done
