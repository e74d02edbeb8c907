#!/usr/bin/python3
"""Prints, as JSON, what ezdxf reads of what the viewer's commands made:
  ezdxf_commands.py polylines FILE   each 2D POLYLINE of model space: handle, closed,
                                     normal and its vertices in world coordinates
  ezdxf_commands.py dimensions FILE  each DIMENSION of model and paper space with its
                                     block's entities, the layers and dimension styles
Exit code 0 on success, 1 with a one-line reason on stderr otherwise.
"""
import json
import sys


def vec(v):
    return [round(float(c), 9) + 0.0 for c in v]


def polylines(doc):
    out = []
    for polyline in doc.modelspace().query("POLYLINE"):
        # 2D vertices lie in the polyline's plane, at its elevation.
        ocs = polyline.ocs()
        elevation = polyline.dxf.get("elevation", (0, 0, 0))
        z = elevation[2] if isinstance(elevation, (tuple, list)) or hasattr(elevation, "z") else elevation
        wcs = [ocs.to_wcs((v.dxf.location[0], v.dxf.location[1], z)) for v in polyline.vertices]
        out.append({"handle": polyline.dxf.handle, "closed": polyline.is_closed,
                    "normal": vec(polyline.dxf.extrusion), "wcs": [vec(p) for p in wcs]})
    return out


def entity_info(entity):
    info = {"type": entity.dxftype(), "layer": entity.dxf.get("layer"), "color": entity.dxf.get("color", 256),
            "true_color": list(entity.rgb) if entity.rgb is not None else None}
    if entity.dxftype() in ("MTEXT",):
        info["text"] = entity.plain_text()
    elif entity.dxftype() == "TEXT":
        info["text"] = entity.dxf.text
    return info


def dimensions(doc):
    dims = []
    for layout in doc.layouts:
        for dim in layout.query("DIMENSION"):
            block = doc.blocks.get(dim.dxf.get("geometry")) if dim.dxf.get("geometry") else None
            dims.append({
                "space": layout.name, "type": dim.dimtype, "defpoint": vec(dim.dxf.defpoint),
                "defpoint2": vec(dim.dxf.defpoint2), "defpoint3": vec(dim.dxf.defpoint3),
                "text": dim.dxf.get("text"), "dimstyle": dim.dxf.get("dimstyle"), "layer": dim.dxf.layer,
                "true_color": list(dim.rgb) if dim.rgb is not None else None,
                "block": None if block is None else [entity_info(e) for e in block]})
    layers = {layer.dxf.name: {"color": layer.dxf.color, "linetype": layer.dxf.linetype,
                               "lineweight": layer.dxf.lineweight} for layer in doc.layers}
    styles = {}
    for style in doc.dimstyles:
        styles[style.dxf.name] = {
            "dimtxsty": style.dxf.get("dimtxsty"), "dimsah": style.dxf.get("dimsah", 0),
            "dimblk1": style.dxf.get("dimblk1"), "dimblk2": style.dxf.get("dimblk2"),
            "dimexo": style.dxf.get("dimexo"), "dimtxt": style.dxf.get("dimtxt"), "dimasz": style.dxf.get("dimasz")}
    return {"dimensions": dims, "layers": layers, "dimstyles": styles}


def main(command, path):
    import ezdxf

    doc = ezdxf.readfile(path)
    if command == "polylines":
        print(json.dumps(polylines(doc)))
    elif command == "dimensions":
        print(json.dumps(dimensions(doc)))
    else:
        raise ValueError("unknown command " + command)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    try:
        main(sys.argv[1], sys.argv[2])
    except Exception as error:  # reported, not hidden: the test shows it
        print("%s: %s" % (type(error).__name__, error), file=sys.stderr)
        sys.exit(1)
