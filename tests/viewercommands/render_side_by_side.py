#!/usr/bin/python3
"""Draws a DXF file's model space with ezdxf's drawing add-on and puts it beside a
picture of the same file made by sketvon-render, to compare them by eye:
  render_side_by_side.py FILE.dxf OURS.png OUT.png
The add-on's own picture is kept as OUT.png with "-ezdxf" before the suffix.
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
    theirs_path = out_path.rsplit(".", 1)[0] + "-ezdxf.png"
    figure = plt.figure(figsize=(12, 9), dpi=100)
    axes = figure.add_axes([0, 0, 1, 1])
    Frontend(RenderContext(doc), MatplotlibBackend(axes)).draw_layout(doc.modelspace(), finalize=True)
    figure.savefig(theirs_path, dpi=100, facecolor=axes.get_facecolor())
    plt.close(figure)

    figure = plt.figure(figsize=(20, 8), dpi=100)
    for index, (path, title) in enumerate(
            [(ours_path, "sketvon-render"),
             # The add-on gives a block reference's properties to its parts, a
             # dimension's not: parts in colour "by block" come out in the default colour.
             (theirs_path, "ezdxf drawing add-on (a dimension's by-block parts in the default colour)")]):
        axes = figure.add_axes([index * 0.5, 0.0, 0.5, 0.93])
        axes.imshow(mpimg.imread(path))
        axes.set_axis_off()
        axes.set_title(title)
    figure.savefig(out_path, dpi=100, facecolor="white")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    main(*sys.argv[1:])
