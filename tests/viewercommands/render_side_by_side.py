#!/usr/bin/python3
"""Draws a DXF file's model space with ezdxf's drawing add-on and puts it beside a
picture of the same file made by sketvon-render, to compare them by eye:
  render_side_by_side.py FILE.dxf OURS.png OUT.png
"""
import sys


def main(dxf_path, ours_path, out_path):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.image as mpimg
    import matplotlib.pyplot as plt
    import ezdxf
    from ezdxf.addons.drawing import Frontend, RenderContext
    from ezdxf.addons.drawing.matplotlib import MatplotlibBackend

    doc = ezdxf.readfile(dxf_path)
    figure = plt.figure(figsize=(16, 5), dpi=100)
    left = figure.add_axes([0.0, 0.0, 0.5, 0.94])
    left.imshow(mpimg.imread(ours_path))
    left.set_axis_off()
    left.set_title("sketvon-render")
    right = figure.add_axes([0.5, 0.0, 0.5, 0.94])
    right.set_facecolor("black")
    Frontend(RenderContext(doc), MatplotlibBackend(right)).draw_layout(doc.modelspace(), finalize=True)
    right.set_title("ezdxf drawing add-on")
    figure.patch.set_facecolor("white")
    figure.savefig(out_path, facecolor="white")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    main(*sys.argv[1:])
