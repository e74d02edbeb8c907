#!/usr/bin/python3
"""Writes the comparison pair of the end-to-end test: make_pair.py SOURCE DEST.

The destination is the source moved by (500, 200) with L3 deleted, C1 of radius 12,
T1 reading "窗", T2 moved by (5, 0) and two circles added. Both are made in the same
order, so every kept entity has the same handle in both files."""

import sys

import ezdxf


def build():
    doc = ezdxf.new("R2010")
    door = doc.blocks.new(name="Door")
    door.add_line((0, 0), (0, 9))
    door.add_arc((0, 0), 9, 0, 90)
    msp = doc.modelspace()
    parts = {}
    parts["L1"] = msp.add_line((0, 0), (100, 0))
    parts["L2"] = msp.add_line((0, 10), (100, 10))
    parts["L3"] = msp.add_line((0, 20), (100, 20))
    parts["C1"] = msp.add_circle((50, 50), 10)
    parts["C2"] = msp.add_circle((150, 50), 5)
    parts["T1"] = msp.add_text("门", dxfattribs={"height": 2.5, "insert": (0, 80)})
    parts["T2"] = msp.add_text("A-1", dxfattribs={"height": 2.5, "insert": (50, 80)})
    parts["P"] = msp.add_lwpolyline([(0, 100), (20, 100), (20, 120)])
    parts["I"] = msp.add_blockref("Door", (200, 0))
    hatch = msp.add_hatch(color=3)
    hatch.paths.add_polyline_path([(300, 0), (320, 0), (320, 20), (300, 20)], is_closed=True)
    parts["H"] = hatch
    parts["S"] = msp.add_spline(fit_points=[(0, 150), (20, 170), (40, 150), (60, 170)])
    parts["M"] = msp.add_mtext("说明", dxfattribs={"insert": (0, 200), "char_height": 2.5})
    return doc, parts


def main():
    source, _ = build()
    source.saveas(sys.argv[1])
    dest, parts = build()
    msp = dest.modelspace()
    for entity in msp:
        entity.translate(500, 200, 0)
    msp.delete_entity(parts["L3"])
    parts["C1"].dxf.radius = 12
    parts["T1"].dxf.text = "窗"
    parts["T2"].translate(5, 0, 0)
    msp.add_circle((800, 400), 3)
    msp.add_circle((820, 400), 4)
    dest.saveas(sys.argv[2])


if __name__ == "__main__":
    main()
