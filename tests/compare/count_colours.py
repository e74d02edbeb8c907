#!/usr/bin/python3
"""Counts the entities of a drawing (model space and every block definition) by true
colour and prints "r,g,b count" lines; entities without one count as "none"."""

import collections
import sys

import ezdxf


def main():
    doc = ezdxf.readfile(sys.argv[1])
    counts = collections.Counter()
    for block in doc.blocks:
        if block.name.lower().startswith("*paper_space"):
            continue
        for entity in block:
            if entity.dxf.hasattr("true_color"):
                counts["%d,%d,%d" % entity.rgb] += 1
            else:
                counts["none " + entity.dxftype()] += 1
    print("TDUCREATE", repr(doc.header.get("$TDUCREATE")))
    print("TDUUPDATE", repr(doc.header.get("$TDUUPDATE")))
    for key, value in sorted(counts.items()):
        print(key, value)


if __name__ == "__main__":
    main()
