#!/usr/bin/env python3
"""Reads what the drawing tests wrote with ezdxf and prints it as JSON:
  ezdxf_check.py materials FILE       every MATERIAL's attributes and mapper matrices
  ezdxf_check.py tables FILE          layers, linetypes, dimension styles, layouts
  ezdxf_check.py header FILE NAME...  header variables
  ezdxf_check.py entities FILE        model-space entities' common properties by handle
  ezdxf_check.py bbox FILE BLOCK      bounding box of a block's entities ("*Model_Space")
  ezdxf_check.py lin FILE.lin         each linetype of a .lin file compiled by ezdxf
  ezdxf_check.py juliandate Y M D h m s   ezdxf's Julian date of that moment
"""
import json
import sys

import ezdxf
from ezdxf import bbox
from ezdxf.tools.complex_ltype import lin_compiler


def name_of(doc, handle):
    if not handle or handle == "0":
        return None
    entity = doc.entitydb.get(handle)
    if entity is None:
        return "?" + handle
    return entity.dxf.get("name", entity.dxftype())


def materials(doc):
    out = {}
    for material in doc.objects.query("MATERIAL"):
        values = {k: v for k, v in material.dxfattribs().items() if k not in ("handle", "owner")}
        for attr in ("diffuse_mapper_matrix", "specular_mapper_matrix", "reflexion_mapper_matrix",
                     "opacity_mapper_matrix", "bump_mapper_matrix", "refraction_mapper_matrix",
                     "normal_mapper_matrix"):
            matrix = getattr(material, attr)
            values[attr] = None if matrix is None else list(matrix)
        out[material.dxf.name] = values
    return out


def plot_style_name(doc, handle):
    styles = doc.rootdict.get("ACAD_PLOTSTYLENAME")
    if styles is None or not handle:
        return None
    for name, entry in styles.items():
        if getattr(entry, "dxf", None) is not None and entry.dxf.handle == handle:
            return name
    return None


def tables(doc):
    out = {"layers": {}, "linetypes": {}, "dimstyles": {}, "layouts": {}, "styles": {}}
    for style in doc.styles:
        family, italic, bold = style.get_extended_font_data()
        out["styles"][style.dxf.name] = {"last_height": style.dxf.get("last_height"),
                                         "font": [family, italic, bold]}
    for layer in doc.layers:
        out["layers"][layer.dxf.name] = {
            "flags": layer.dxf.flags,
            "color": layer.dxf.color,
            "true_color": layer.dxf.get("true_color"),
            "transparency": layer.transparency,
            "material": name_of(doc, layer.dxf.get("material_handle")),
            "plotstyle": plot_style_name(doc, layer.dxf.get("plotstyle_handle")),
            "description": layer.description,
            "linetype": layer.dxf.linetype,
            "plot": layer.dxf.plot,
            "lineweight": layer.dxf.lineweight,
        }
    for linetype in doc.linetypes:
        tags = []
        if linetype.pattern_tags is not None:
            for tag in linetype.pattern_tags.tags:
                value = tag.value
                if tag.code == 340:
                    value = name_of(doc, value)
                tags.append([tag.code, value])
        out["linetypes"][linetype.dxf.name] = {"description": linetype.dxf.description, "pattern": tags}
    for style in doc.dimstyles:
        values = {k: style.dxf.get(k) for k in ("dimfxl", "dimfxlon", "dimarcsym", "dimjogang")}
        for key in ("dimltype", "dimltex1", "dimltex2"):
            values[key] = style.dxf.get(key)  # ezdxf resolves the handles to names
        out["dimstyles"][style.dxf.name] = values
    for layout in doc.layouts:
        out["layouts"][layout.name] = {"flags": layout.dxf_layout.dxf.get("layout_flags")}
    return out


def entities(doc):
    out = {}
    for entity in doc.modelspace():
        out[entity.dxf.handle] = {
            "type": entity.dxftype(),
            "material": name_of(doc, entity.dxf.get("material_handle")),
            "shadow_mode": entity.dxf.get("shadow_mode"),
            "flags": entity.dxf.get("flags") if entity.dxf.is_supported("flags") else None,
        }
    return out


def main():
    command, path = sys.argv[1], sys.argv[2]
    if command == "juliandate":
        from datetime import datetime
        from ezdxf.tools.juliandate import juliandate
        print(json.dumps({"value": juliandate(datetime(*(int(v) for v in sys.argv[2:8])))}))
        return
    if command == "lin":
        result = {}
        name = None
        with open(path, encoding="utf-8") as file:
            for line in file:
                line = line.rstrip("\n")
                if line.startswith("*"):
                    name, _, description = line[1:].partition(",")
                    result[name] = {"description": description}
                elif line.startswith("A,") and name is not None:
                    tags = []
                    for tag in lin_compiler(line):
                        if hasattr(tag, "complex_ltype_tags"):
                            for inner in tag.complex_ltype_tags(None):
                                tags.append([inner.code, inner.value])
                        else:
                            tags.append([tag.code, tag.value])
                    result[name]["pattern"] = tags
        print(json.dumps(result))
        return
    doc = ezdxf.readfile(path)
    if command == "materials":
        print(json.dumps(materials(doc)))
    elif command == "tables":
        print(json.dumps(tables(doc)))
    elif command == "header":
        print(json.dumps({name: doc.header.get(name) for name in sys.argv[3:]}))
    elif command == "entities":
        print(json.dumps(entities(doc)))
    elif command == "bbox":
        block = doc.modelspace() if sys.argv[3] == "*Model_Space" else doc.blocks.get(sys.argv[3])
        box = bbox.extents(block)
        print(json.dumps({"min": list(box.extmin), "max": list(box.extmax)} if box.has_data else {}))
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main()
