#!/usr/bin/python3
"""Prints what ezdxf reads from a DXF file as one JSON object.

Usage: ezdxf_info.py FILE

The output holds the DXF version, the top-level entity counts per type and
per layout, the block and layer names, the entity counts per type of each
block ("block_entities"), the references (INSERT) per block name in layouts
and blocks ("references") and the model-space extents. Text
entities (also those inside blocks and dimensions) are left out of the
extents, and so are the unbounded XLINE and RAY. When only the extents fail
(ezdxf cannot draw some proxy graphics) they are null, with the reason in
"extentsError". Exit code 0 on success, 1 with a one-line reason on stderr
when ezdxf cannot read the file.
"""
import json
import sys

TEXT_TYPES = {"TEXT", "MTEXT", "ATTRIB", "ATTDEF"}
UNBOUNDED_TYPES = {"XLINE", "RAY"}


def count_types(entities):
    counts = {}
    for entity in entities:
        kind = entity.dxftype()
        counts[kind] = counts.get(kind, 0) + 1
    return counts


def model_space_extents(msp):
    from ezdxf import disassemble
    from ezdxf.math import BoundingBox

    box = BoundingBox()
    flat = disassemble.recursive_decompose(msp)
    kept = (e for e in flat if e.dxftype() not in TEXT_TYPES | UNBOUNDED_TYPES)
    for primitive in disassemble.to_primitives(kept):
        box.extend(primitive.vertices())
    if not box.has_data:
        return None
    return {"min": list(box.extmin), "max": list(box.extmax)}


def info(path):
    import ezdxf

    doc = ezdxf.readfile(path)
    layouts = {}
    totals = {}
    for layout in doc.layouts:
        counts = count_types(layout)
        layouts[layout.name] = counts
        for kind, n in counts.items():
            totals[kind] = totals.get(kind, 0) + n
    blocks = sorted(b.name for b in doc.blocks if not b.is_any_layout)
    references = {}
    for block in doc.blocks:
        for entity in block:
            if entity.dxftype() == "INSERT":
                name = entity.dxf.name
                references[name] = references.get(name, 0) + 1
    return {
        "block_entities": {b.name: count_types(b) for b in doc.blocks if not b.is_any_layout},
        "references": references,
        "version": doc.dxfversion,
        "entities": totals,
        "layouts": layouts,
        "blocks": blocks,
        "layers": sorted(layer.dxf.name for layer in doc.layers),
        "extents": model_space_extents(doc.modelspace()),
    }


def main(argv):
    if len(argv) != 2:
        print("usage: ezdxf_info.py FILE", file=sys.stderr)
        return 2
    global model_space_extents
    try:
        result = info(argv[1])
    except Exception as error:  # any reader failure is a clean refusal
        reason = " ".join(str(error).split()) or type(error).__name__
        # ezdxf cannot draw some proxy graphics, the real program's own among
        # them: the rest of the summary still stands, without the extents.
        extents = model_space_extents
        model_space_extents = lambda msp: None
        try:
            result = info(argv[1])
            result["extentsError"] = reason
        except Exception:
            print(f"{argv[1]}: {reason}", file=sys.stderr)
            return 1
        finally:
            model_space_extents = extents
    json.dump(result, sys.stdout, sort_keys=True)
    sys.stdout.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
