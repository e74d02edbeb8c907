#!/usr/bin/python3
"""Draws a layout of a DXF file with ezdxf's drawing add-on (matplotlib backend),
for looking at next to sketvon-render's image and for timing.

    ezdxf_render.py IN.dxf OUT.png [--layout NAME] [--size WxH]

Prints one line of JSON: the seconds of reading, drawing and saving."""

import argparse
import json
import sys
import time

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

import ezdxf  # noqa: E402
from ezdxf.addons.drawing import Frontend, RenderContext  # noqa: E402
from ezdxf.addons.drawing.config import Configuration, HatchPolicy  # noqa: E402
from ezdxf.addons.drawing.matplotlib import MatplotlibBackend  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("input")
    parser.add_argument("output")
    parser.add_argument("--layout", default="Model")
    parser.add_argument("--size", default="1600x1000")
    args = parser.parse_args()
    width, height = (int(v) for v in args.size.split("x"))

    start = time.perf_counter()
    doc = ezdxf.readfile(args.input)
    read = time.perf_counter() - start

    layout = doc.modelspace() if args.layout == "Model" else doc.layouts.get(args.layout)
    dpi = 100
    fig = plt.figure(figsize=(width / dpi, height / dpi), dpi=dpi)
    ax = fig.add_axes([0, 0, 1, 1])
    start = time.perf_counter()
    try:
        Frontend(RenderContext(doc), MatplotlibBackend(ax)).draw_layout(layout, finalize=True)
    except Exception as error:  # pattern lines too dense for ezdxf: draw their outlines
        if type(error).__name__ != "DenseHatchingLinesError":
            raise
        ax.clear()
        config = Configuration.defaults().with_changes(hatch_policy=HatchPolicy.SHOW_OUTLINE)
        Frontend(RenderContext(doc), MatplotlibBackend(ax), config=config).draw_layout(layout, finalize=True)
    draw = time.perf_counter() - start
    start = time.perf_counter()
    fig.savefig(args.output, dpi=dpi)
    save = time.perf_counter() - start
    plt.close(fig)
    print(json.dumps({"read": read, "draw": draw, "save": save}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
