#!/usr/bin/env python3
"""Checks the comparison's copies from outside, with ezdxf.

  ezdxf_copies.py fields DIR   DIR holds source.dxf, destination.dxf, result.dxf and
                               maps.json ({"records": [[side, handle, result handle]...],
                               "entities": [[side, handle, result handle]...]}, side "S"
                               or "D"); compares, per copied record and entity, the
                               fields the copies carry.
  ezdxf_copies.py counts SAMPLE RESULT   model-space counts per copied kind and the
                               names of the blocks that copied references use.

Prints JSON: {"checked": n, "mismatches": [text...], ...}.
"""
import json
import math
import sys

import ezdxf

TWO_PI = 6.283185307179586


def close(a, b, tolerance=1e-9):
    if isinstance(a, (list, tuple)) or hasattr(a, "__iter__") and not isinstance(a, str):
        a, b = list(a), list(b)
        return len(a) == len(b) and all(close(x, y, tolerance) for x, y in zip(a, b))
    if isinstance(a, float) or isinstance(b, float):
        return math.isclose(a, b, rel_tol=tolerance, abs_tol=tolerance)
    return a == b


class Checker:
    def __init__(self, folder):
        self.source = ezdxf.readfile(folder + "/source.dxf")
        self.destination = ezdxf.readfile(folder + "/destination.dxf")
        self.result = ezdxf.readfile(folder + "/result.dxf")
        with open(folder + "/maps.json", encoding="utf-8") as file:
            self.maps = json.load(file)
        self.checked = 0
        self.mismatches = []
        # Record handle of a drawing -> result record handle.
        self.record_map = {"S": {}, "D": {}}
        for side, handle, result in self.maps["records"]:
            self.record_map[side][handle] = result

    def doc(self, side):
        return self.source if side == "S" else self.destination

    def expect(self, what, got, wanted, tolerance=1e-9):
        self.checked += 1
        if not close(got, wanted, tolerance):
            self.mismatches.append("%s: %r, wanted %r" % (what, got, wanted))

    def mapped_name(self, side, table, name):
        """The name of the result record a record of that name maps to, else None."""
        records = getattr(self.doc(side), table)
        if name not in records:
            return None
        record = records.get(name)
        result = self.record_map[side].get(record.dxf.handle)
        return None if result is None else self.result.entitydb[result].dxf.name

    # -- records -------------------------------------------------------------------------
    def check_records(self):
        for side, handle, result_handle in self.maps["records"]:
            record = self.doc(side).entitydb.get(handle)
            copy = self.result.entitydb.get(result_handle)
            if record is None or copy is None:
                self.mismatches.append("record %s %s or its copy %s not read" % (side, handle, result_handle))
                continue
            kind = record.dxftype()
            if kind != copy.dxftype():
                self.mismatches.append("record %s %s is %s, copy %s" % (side, handle, kind, copy.dxftype()))
                continue
            label = "%s %s %s" % (kind, side, record.dxf.get("name"))
            # Linetypes and materials match ignoring case, layers and dimension styles exactly.
            if kind in ("LTYPE", "MATERIAL"):
                self.expect(label + " name", copy.dxf.name.lower(), record.dxf.name.lower())
            else:
                self.expect(label + " name", copy.dxf.name, record.dxf.name)
            # A record that mapped onto one already there (the result's own, or the
            # source's) carries that one's fields.
            if self.first_owner(result_handle) != (side, handle):
                continue
            if kind == "LAYER":
                self.expect(label + " color", copy.dxf.color, record.dxf.color)
                self.expect(label + " true_color", copy.dxf.get("true_color"), record.dxf.get("true_color"))
                self.expect(label + " flags", copy.dxf.flags & 7, record.dxf.flags & 7)
                self.expect(label + " plot", copy.dxf.plot, record.dxf.plot)
                self.expect(label + " lineweight", copy.dxf.lineweight, record.dxf.lineweight)
                self.expect(label + " transparency", copy.transparency, record.transparency)
                self.expect(label + " description", copy.description, record.description)
                self.expect(label + " linetype", copy.dxf.linetype.lower(), record.dxf.linetype.lower())
            elif kind == "LTYPE":
                self.expect(label + " case kept", copy.dxf.name, record.dxf.name)
                self.expect(label + " description", copy.dxf.description, record.dxf.description)
                self.expect(label + " pattern", self.pattern(copy), self.pattern(record))
            elif kind == "DIMSTYLE":
                for key in ("dimfxl", "dimarcsym", "dimjogang"):
                    self.expect(label + " " + key, copy.dxf.get(key), record.dxf.get(key))
                self.expect(label + " dimfxlon", bool(copy.dxf.get("dimfxlon", 0)),
                            (record.dxf.get("dimfxl") or 0) != 0)
                for key in ("dimltype", "dimltex1", "dimltex2"):
                    wanted = record.dxf.get(key)
                    self.expect(label + " " + key, (copy.dxf.get(key) or "").lower(), (wanted or "").lower())

    def first_owner(self, result_handle):
        for side, handle, result in self.maps["records"]:
            if result == result_handle:
                return (side, handle)
        return None

    @staticmethod
    def pattern(linetype):
        out = []
        if linetype.pattern_tags is None:
            return out
        for tag in linetype.pattern_tags.tags:
            if tag.code == 340:  # the dash's shape style is not carried
                continue
            out.append([tag.code, tag.value])
        return out

    def check_materials(self):
        names = {m.dxf.name.lower(): m for m in self.result.objects.query("MATERIAL")}
        for side in ("S", "D"):
            for material in self.doc(side).objects.query("MATERIAL"):
                copy = names.get(material.dxf.name.lower())
                self.expect("material %s present" % material.dxf.name, copy is not None, True)
                if copy is not None and side == "S":
                    self.expect("material %s name" % material.dxf.name, copy.dxf.name, material.dxf.name)
                    self.expect("material %s description" % material.dxf.name, copy.dxf.get("description"),
                                material.dxf.get("description"))

    def check_layouts(self):
        result_names = set(self.result.layouts.names())
        for name in self.source.layouts.names():
            self.expect("layout %s copied" % name, name in result_names, True)
            if name == "Model" or name not in result_names:
                continue
            wanted = self.viewports(self.source.layouts.get(name))
            got = self.viewports(self.result.layouts.get(name))
            self.expect("layout %s viewports" % name, len(got), len(wanted))
            for a, b in zip(got, wanted):
                self.expect("layout %s viewport" % name, a, b)
        for name in self.destination.layouts.names():
            if name not in self.source.layouts.names():
                self.expect("destination layout %s not copied" % name, name in result_names, False)

    @staticmethod
    def viewports(layout):
        out = []
        for viewport in layout.query("VIEWPORT"):
            if viewport.dxf.get("id", 2) == 1:  # the layout's own paper-space viewport
                continue
            d = viewport.dxf
            out.append([list(d.center)[:2], d.width, d.height, list(d.view_target_point),
                        list(d.view_direction_vector), d.view_height, list(d.view_center_point),
                        d.view_twist_angle, d.perspective_lens_length])
        return out

    # -- entities ------------------------------------------------------------------------
    def check_entities(self):
        for side, handle, result_handle in self.maps["entities"]:
            entity = self.doc(side).entitydb.get(handle)
            copy = self.result.entitydb.get(result_handle)
            if entity is None or copy is None:
                self.mismatches.append("entity %s %s or its copy %s not read" % (side, handle, result_handle))
                continue
            label = "%s %s %s" % (entity.dxftype(), side, handle)
            wanted_type = entity.dxftype()
            self.expect(label + " type", copy.dxftype(), wanted_type)
            if copy.dxftype() != wanted_type:
                continue
            self.check_common(label, side, entity, copy)
            getattr(self, "check_" + wanted_type.lower(), lambda *a: None)(label, side, entity, copy)

    def check_common(self, label, side, entity, copy):
        e, c = entity.dxf, copy.dxf
        # True colours keep their index out; an index by itself stays.
        self.expect(label + " color", c.get("color", 256), e.get("color", 256))
        self.expect(label + " true_color", c.get("true_color"), e.get("true_color"))
        self.expect(label + " transparency", c.get("transparency"), e.get("transparency"))
        self.expect(label + " lineweight", c.get("lineweight", -1), e.get("lineweight", -1))
        self.expect(label + " ltscale", c.get("ltscale", 1.0), e.get("ltscale", 1.0))
        self.expect(label + " invisible", c.get("invisible", 0), e.get("invisible", 0))
        # The linetype is not copied.
        self.expect(label + " linetype", c.get("linetype", "BYLAYER").upper(), "BYLAYER")
        wanted_layer = self.mapped_name(side, "layers", e.layer)
        if wanted_layer is not None:
            self.expect(label + " layer", c.layer, wanted_layer)
        else:
            self.expect(label + " layer", c.layer, "0")

    def check_line(self, label, side, e, c):
        for key in ("start", "end", "extrusion"):
            self.expect(label + " " + key, c.dxf.get(key), e.dxf.get(key))
        self.expect(label + " thickness", c.dxf.get("thickness", 0.0), e.dxf.get("thickness", 0.0))

    def check_circle(self, label, side, e, c):
        for key in ("center", "radius", "extrusion"):
            self.expect(label + " " + key, c.dxf.get(key), e.dxf.get(key))
        self.expect(label + " thickness", c.dxf.get("thickness", 0.0), e.dxf.get("thickness", 0.0))

    def check_arc(self, label, side, e, c):
        self.check_circle(label, side, e, c)
        for key in ("start_angle", "end_angle"):
            self.expect(label + " " + key, c.dxf.get(key), e.dxf.get(key))

    def check_solid(self, label, side, e, c):
        for key in ("vtx0", "vtx1", "vtx2", "vtx3", "extrusion"):
            self.expect(label + " " + key, c.dxf.get(key), e.dxf.get(key))

    def check_lwpolyline(self, label, side, e, c):
        self.expect(label + " vertices_in_wcs", [list(p) for p in c.vertices_in_wcs()],
                    [list(p) for p in e.vertices_in_wcs()])
        self.expect(label + " closed", c.closed, e.closed)
        self.expect(label + " const_width", c.dxf.get("const_width", 0.0), e.dxf.get("const_width", 0.0))
        self.expect(label + " bulges", [p[4] for p in c.get_points("xyseb")], [p[4] for p in e.get_points("xyseb")])

    def check_polyline(self, label, side, e, c):
        self.expect(label + " points", [list(v.dxf.location) for v in c.vertices],
                    [list(v.dxf.location) for v in e.vertices])
        self.expect(label + " 3-D", c.is_3d_polyline, e.is_3d_polyline)
        # Bulges and the closed flag are not carried.
        self.expect(label + " bulges", [v.dxf.get("bulge", 0.0) for v in c.vertices], [0.0] * len(e.vertices))
        self.expect(label + " open", c.is_closed, False)

    def check_text(self, label, side, e, c):
        for key in ("text", "insert", "height", "rotation", "oblique", "width", "extrusion"):
            self.expect(label + " " + key, c.dxf.get(key), e.dxf.get(key))
        for key in ("halign", "valign"):
            self.expect(label + " " + key, c.dxf.get(key, 0), e.dxf.get(key, 0))
        if e.dxf.get("halign", 0) or e.dxf.get("valign", 0):
            self.expect(label + " align_point", c.dxf.get("align_point"), e.dxf.get("align_point"))
        self.expect(label + " style", c.dxf.get("style"), "OdaShxStyle")

    def check_mtext(self, label, side, e, c):
        self.expect(label + " text", c.text, e.text)
        for key in ("insert", "char_height", "width", "attachment_point", "flow_direction", "line_spacing_style",
                    "line_spacing_factor", "extrusion"):
            self.expect(label + " " + key, c.dxf.get(key), e.dxf.get(key))
        self.expect(label + " style", c.dxf.get("style", "Standard").lower(), "standard")

    def check_ellipse(self, label, side, e, c):
        for key in ("center", "major_axis", "ratio", "extrusion"):
            self.expect(label + " " + key, c.dxf.get(key), e.dxf.get(key))
        self.expect(label + " start", c.dxf.get("start_param", 0.0), 0.0)
        self.expect(label + " end", c.dxf.get("end_param", TWO_PI), TWO_PI)

    def check_spline(self, label, side, e, c):
        if len(e.fit_points):
            self.expect(label + " fit_points", [list(p) for p in c.fit_points], [list(p) for p in e.fit_points])
            self.expect(label + " degree", c.dxf.degree, e.dxf.degree)
            for key in ("start_tangent", "end_tangent"):
                if e.dxf.hasattr(key):
                    self.expect(label + " " + key, c.dxf.get(key), e.dxf.get(key))
        else:
            self.expect(label + " degree", c.dxf.degree, e.dxf.degree)
            self.expect(label + " control_points", [list(p) for p in c.control_points],
                        [list(p) for p in e.control_points])
            self.expect(label + " knots", list(c.knots), list(e.knots))
            self.expect(label + " weights", list(c.weights), list(e.weights))

    def check_dimension(self, label, side, e, c):
        for key in ("defpoint", "defpoint2", "defpoint3", "text", "oblique_angle", "text_midpoint"):
            if e.dxf.hasattr(key):
                self.expect(label + " " + key, c.dxf.get(key), e.dxf.get(key))
        if e.dimtype == 0:
            self.expect(label + " angle", c.dxf.get("angle", 0.0), e.dxf.get("angle", 0.0))
        wanted = self.mapped_name(side, "dimstyles", e.dxf.dimstyle)
        self.expect(label + " dimstyle", c.dxf.dimstyle.lower(), (wanted or "Standard").lower())

    def check_insert(self, label, side, e, c):
        name = e.dxf.name + ("" if side == "S" else "-compare")
        self.expect(label + " block", c.dxf.name, name.replace("*", ""))
        for key in ("insert", "rotation", "extrusion"):
            self.expect(label + " " + key, c.dxf.get(key), e.dxf.get(key))
        for key in ("xscale", "yscale", "zscale"):
            self.expect(label + " " + key, c.dxf.get(key, 1.0), e.dxf.get(key, 1.0))

    def check_hatch(self, label, side, e, c):
        self.expect(label + " pattern", c.dxf.pattern_name, e.dxf.pattern_name)
        self.expect(label + " solid", c.dxf.solid_fill, e.dxf.solid_fill)
        self.expect(label + " paths", len(c.paths), len(e.paths))
        if not e.dxf.solid_fill:
            factor = 25.4 if e.dxf.pattern_name == "AR-CONC" else 1.0
            self.expect(label + " scale", c.dxf.get("pattern_scale", 1.0), e.dxf.get("pattern_scale", 1.0) * factor)
            self.expect(label + " angle", c.dxf.get("pattern_angle", 0.0), e.dxf.get("pattern_angle", 0.0))
        self.expect(label + " associative", c.dxf.get("associative", 0), 0)


def fields(folder):
    checker = Checker(folder)
    checker.check_records()
    checker.check_materials()
    checker.check_layouts()
    checker.check_entities()
    return {"checked": checker.checked, "mismatches": checker.mismatches}


COPIED = ("LINE", "POLYLINE", "TEXT", "ATTDEF", "SOLID", "LWPOLYLINE", "INSERT", "HATCH", "ELLIPSE", "SPLINE",
          "CIRCLE", "ARC", "MTEXT")


def kind(entity):
    """The kind the copy gives an entity, or None for one that is not copied."""
    t = entity.dxftype()
    if t == "DIMENSION":
        return "DIMENSION" if entity.dimtype in (0, 1) else None
    if t == "POLYLINE":
        return None if entity.is_poly_face_mesh or entity.is_polygon_mesh else "POLYLINE"
    if t == "ATTDEF":
        return "TEXT"
    return t if t in COPIED else None


def counts(sample_path, result_path):
    try:
        sample = ezdxf.readfile(sample_path)
    except (IOError, ezdxf.DXFStructureError) as error:
        return {"skipped": "ezdxf does not read the sample: %s" % error}
    result = ezdxf.readfile(result_path)
    wanted, got = {}, {}
    for entity in sample.modelspace():
        k = kind(entity)
        if k:
            wanted[k] = wanted.get(k, 0) + 2
    for entity in result.modelspace():
        k = kind(entity)
        if k:
            got[k] = got.get(k, 0) + 1
    mismatches = []
    if wanted != got:
        mismatches.append("counts %r, wanted %r" % (got, wanted))
    # Every block a copied reference uses: once by name, once with "-compare".
    referenced = set()

    def visit(layout, depth):
        for entity in layout:
            if entity.dxftype() == "INSERT" and entity.dxf.name not in referenced and depth < 64:
                referenced.add(entity.dxf.name)
                if entity.dxf.name in sample.blocks:
                    visit(sample.blocks.get(entity.dxf.name), depth + 1)

    visit(sample.modelspace(), 0)
    names = [block.name for block in result.blocks]
    for name in sorted(referenced):
        if name not in sample.blocks:
            continue
        for wanted_name in (name.replace("*", ""), (name + "-compare").replace("*", "")):
            n = sum(1 for b in names if b.lower() == wanted_name.lower())
            if n != 1:
                mismatches.append("block %s appears %d times" % (wanted_name, n))
    return {"checked": len(wanted) + len(referenced), "mismatches": mismatches, "counts": got}


def main():
    if sys.argv[1] == "fields":
        print(json.dumps(fields(sys.argv[2])))
    elif sys.argv[1] == "counts":
        print(json.dumps(counts(sys.argv[2], sys.argv[3])))
    else:
        sys.exit("unknown command " + sys.argv[1])


if __name__ == "__main__":
    main()
