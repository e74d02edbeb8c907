#!/usr/bin/python3
"""Prints what a DXF file shows, as ezdxf reads it, as one JSON object.

Usage: twin_facts.py FILE

"layers": per layer name (upper case) its frozen, locked, off and plot state;
"drawn": the entities of every layout that have something to draw, per type;
"undrawn": those that have nothing to draw, per type (a proxy without graphics,
a hatch without a boundary, a polyline without vertices, an insert of a block
that is not there). Exit code 0 on success, 1 with a one-line reason on
stderr when ezdxf cannot read the file.
"""
import json
import sys


def has_something_to_draw(entity, block_names):
    kind = entity.dxftype()
    if kind == "ACAD_PROXY_ENTITY":
        return bool(entity.proxy_graphic)
    if kind == "HATCH":
        return len(entity.paths) > 0
    if kind == "POLYLINE":
        return len(entity.vertices) > 0
    if kind == "INSERT":
        return entity.dxf.name.upper() in block_names
    return True


def facts(path):
    import ezdxf

    doc = ezdxf.readfile(path)
    layers = {}
    for layer in doc.layers:
        flags = layer.dxf.flags
        layers[layer.dxf.name.upper()] = {
            "frozen": bool(flags & 1),
            "locked": bool(flags & 4),
            "off": layer.dxf.color < 0,
            "plot": bool(layer.dxf.get("plot", 1)),
        }
    block_names = {block.name.upper() for block in doc.blocks}
    drawn = {}
    undrawn = {}
    for layout in doc.layouts:
        for entity in layout:
            target = drawn if has_something_to_draw(entity, block_names) else undrawn
            target[entity.dxftype()] = target.get(entity.dxftype(), 0) + 1
    return {"layers": layers, "drawn": drawn, "undrawn": undrawn}


def main():
    if len(sys.argv) != 2:
        print("usage: twin_facts.py FILE", file=sys.stderr)
        return 2
    try:
        result = facts(sys.argv[1])
    except Exception as error:  # ezdxf raises many kinds; each is one reason line
        print(f"{sys.argv[1]}: {error}".replace("\n", " "), file=sys.stderr)
        return 1
    print(json.dumps(result, sort_keys=True))
    return 0


if __name__ == "__main__":
    sys.exit(main())
