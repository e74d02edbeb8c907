#!/usr/bin/env python3
"""Checks that every file of the drawing runtime includes only headers of its own
layer or of the layers below it, and that each header lies beside its source.

The layers, lowest first: rx, ge, db, entities, dxf, gi, gs, select, ed. The one
exception: the database's entity base and the entities may call graphics through
the gi interfaces (never through gi's implementation or the graphics system)."""
import os
import re
import sys

ORDER = ["rx", "ge", "db", "entities", "dxf", "gi", "gs", "select", "ed"]
GI_INTERFACES = {"OdGiCommon.h", "OdGiGeometry.h", "OdGiSubEntityTraits.h", "OdGiViewport.h", "OdGiWorldDraw.h"}


def main(root):
    layer_of = {}
    problems = []
    for layer in ORDER:
        for name in os.listdir(os.path.join(root, layer)):
            if name.endswith(".h"):
                if name in layer_of:
                    problems.append(f"{name} is in {layer_of[name]} and {layer}")
                layer_of[name] = layer
    for stray in ("include", "src"):
        if os.path.isdir(os.path.join(root, stray)):
            problems.append(f"folder {stray}/ outside the layers")
    for layer in ORDER:
        folder = os.path.join(root, layer)
        names = set(os.listdir(folder))
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            if name.endswith(".cpp") and name[:-4] + ".h" in layer_of and layer_of[name[:-4] + ".h"] != layer:
                problems.append(f"{layer}/{name}: its header lies in {layer_of[name[:-4] + '.h']}/")
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                text = f.read()
            for header in re.findall(r'^\s*#\s*include\s+"([^"]+)"', text, re.M):
                target = layer_of.get(header)
                if target is None:
                    problems.append(f"{layer}/{name}: includes {header}, which is in no layer")
                    continue
                if ORDER.index(target) <= ORDER.index(layer):
                    continue
                if layer in ("db", "entities") and target == "gi" and header in GI_INTERFACES:
                    continue
                problems.append(f"{layer}/{name}: includes {target}/{header}, a layer above")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
