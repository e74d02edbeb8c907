#!/usr/bin/python3
"""Imports every sample DWG and checks the result with ezdxf.

For each DWG under the sample folder the importer either fails cleanly
(non-zero exit, one line of reason on stderr, no output file and no
temporary file left) or writes a DXF that ezdxf reads with exactly the
entity counts, per type and per layout, that the importer reported. Where
a DXF of the same drawing lies beside the DWG, the import's counts (top
level and per block, and the references per block name) must equal that
DXF's, but for the kinds listed in KNOWN_DIFFERENCES, which arrive as
proxies (ACAD_PROXY_ENTITY) in their place.

Exit codes: 0 passed, 1 failed, 77 skipped (node, the installed reader or
the samples are missing).
"""
import argparse
import concurrent.futures
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SKIP = 77

# Kinds the package cannot read or hand over, or that the importer leaves
# out, so that an import holds proxies in their place (or, where even that
# fails, fewer of them) than the DXF the drawing's own program saved. Each
# DXF type names the kinds of the importer's "proxies" and "unwritten"
# counts that account for the shortfall.
KNOWN_DIFFERENCES = {
    "3DSOLID": (("3DSOLID",), "not written: DXF 2018 holds solids as binary ACIS data, which the package does not give"),
    "REGION": (("REGION",), "the package does not convert regions"),
    "BODY": (("BODY",), "the package does not convert bodies"),
    "EXTRUDEDSURFACE": (("EXTRUDEDSURFACE",), "the package does not convert surfaces"),
    "LOFTEDSURFACE": (("LOFTEDSURFACE",), "the package does not convert surfaces"),
    "REVOLVEDSURFACE": (("REVOLVEDSURFACE",), "the package does not convert surfaces"),
    "SWEPTSURFACE": (("SWEPTSURFACE",), "the package does not convert surfaces"),
    "PLANESURFACE": (("PLANESURFACE",), "the package does not convert surfaces"),
    "MESH": (("MESH",), "the package does not convert subdivision meshes"),
    "MULTILEADER": (("MULTILEADER",), "not written: its DXF form needs the annotation context the package gives only in part"),
    "ACAD_TABLE": (("TABLE",), "its style object (TABLESTYLE) is not converted by the package"),
    "OLE2FRAME": (("OLE2FRAME",), "not written: OLE frames are left out of the import"),
    "SECTIONOBJECT": (("SECTIONOBJECT",), "not written: section planes are left out of the import"),
    "PDFUNDERLAY": (("PDFUNDERLAY",), "the package does not convert underlays"),
    "POLYLINE": (("POLYLINE_PFACE", "POLYLINE_MESH"), "meshes are written from the file's own vertices; one whose vertices cannot be read is left out"),
}


def run(cmd, timeout, **kwargs):
    started = time.monotonic()
    try:
        proc = subprocess.run(cmd, capture_output=True, timeout=timeout, text=True, **kwargs)
    except subprocess.TimeoutExpired:
        return None, time.monotonic() - started
    return proc, time.monotonic() - started


def ezdxf_info(checker, path, timeout):
    proc, _ = run(["/usr/bin/python3", str(checker), str(path)], timeout)
    if proc is None:
        return None, "ezdxf timed out"
    if proc.returncode != 0:
        return None, proc.stderr.strip() or f"ezdxf exit {proc.returncode}"
    return json.loads(proc.stdout), ""


def without_empty(counts):
    return {k: v for k, v in counts.items() if v}


def extents_problem(mine, theirs):
    """Model-space extents must agree within 1% of the diagonal."""
    if mine is None and theirs is None:
        return ""
    if mine is None or theirs is None:
        return f"extents differ: import {mine}, paired DXF {theirs}"
    diagonal = math.dist(theirs["min"], theirs["max"]) or 1.0
    deviation = max(abs(a - b) for key in ("min", "max") for a, b in zip(mine[key], theirs[key]))
    if deviation > 0.01 * diagonal:
        return f"extents differ by {deviation / diagonal:.2%} of the diagonal: import {mine}, paired DXF {theirs}"
    return ""


def thumbnail_problem(path, expected):
    """The THUMBNAILIMAGE section, when written, holds one whole bitmap."""
    lines = path.read_bytes().decode("utf-8").split("\r\n")
    try:
        start = lines.index("THUMBNAILIMAGE")
    except ValueError:
        return "thumbnail missing" if expected else ""
    if not expected:
        return "thumbnail written but not reported"
    size = int(lines[start + 2])
    chunks = []
    i = start + 3
    while lines[i].strip() == "310":
        chunks.append(lines[i + 1])
        i += 2
    dib = bytes.fromhex("".join(chunks))
    if len(dib) != size:
        return f"thumbnail holds {len(dib)} bytes, its count says {size}"
    header, width, height, planes, bpp = struct.unpack_from("<IiiHH", dib, 0)
    colors = struct.unpack_from("<I", dib, 32)[0] or (1 << bpp if bpp <= 8 else 0)
    needed = header + colors * 4 + ((width * bpp + 31) // 32) * 4 * abs(height)
    if header != 40 or width <= 0 or height == 0 or planes != 1 or bpp not in (1, 4, 8, 24, 32) or len(dib) < needed:
        return f"thumbnail is not a whole bitmap ({header}, {width}x{height}, {bpp} bits, {len(dib)} of {needed} bytes)"
    return ""


def check_sample(dwg, args, outdir):
    """Returns (status, seconds, notes, problems)."""
    rel = dwg.relative_to(args.samples)
    target = outdir / (str(rel).replace(os.sep, "__") + ".dxf")
    cmd = [args.node, f"--max-old-space-size={args.max_old_space}", str(args.importer), str(dwg), str(target)]
    proc, seconds = run(cmd, args.timeout)
    problems = []
    leftovers = [p.name for p in outdir.iterdir() if p.name.startswith("." + target.name)]
    if leftovers:
        problems.append(f"temporary files left: {leftovers}")
    if proc is None:
        return "timeout", seconds, "", problems + [f"no result within {args.timeout} s"]
    lines = proc.stderr.splitlines()
    if proc.returncode != 0:
        if target.exists():
            problems.append("an output file was left after a failure")
        if len(lines) != 1 or not lines[0].strip():
            problems.append(f"failure reason is not one line: {proc.stderr!r}")
        if proc.returncode < 0:
            problems.append(f"importer killed by signal {-proc.returncode}")
        return "refused", seconds, lines[0] if lines else "", problems
    if len(lines) != 1:
        return "error", seconds, "", [f"stderr is not one line: {proc.stderr[:500]!r}"]
    try:
        summary = json.loads(lines[0])
    except ValueError:
        return "error", seconds, "", [f"stderr is not JSON: {lines[0][:300]!r}"]
    if not target.exists():
        return "error", seconds, "", ["exit code 0 but no output file"]
    info, reason = ezdxf_info(args.checker, target, args.timeout)
    if info is None:
        return "error", seconds, "", [f"ezdxf cannot read the import: {reason}"]
    if info["version"] != "AC1032":
        problems.append(f"written version {info['version']}")
    if without_empty(summary["entities"]) != without_empty(info["entities"]):
        problems.append(f"counts differ: importer {summary['entities']} ezdxf {info['entities']}")
    mine = {name: without_empty(c) for name, c in summary["layouts"].items()}
    theirs = {name: without_empty(c) for name, c in info["layouts"].items()}
    if mine != theirs:
        problems.append(f"layout counts differ: importer {mine} ezdxf {theirs}")
    problem = thumbnail_problem(target, summary.get("thumbnail") == "written")
    if problem:
        problems.append(problem)
    notes = []
    if summary.get("unwritten"):
        notes.append("not written " + json.dumps(summary["unwritten"], sort_keys=True))
    paired = dwg.with_suffix(".dxf")
    if paired.exists():
        ref, reason = ezdxf_info(args.checker, paired, args.timeout)
        if ref is None:
            notes.append(f"paired DXF unreadable by ezdxf ({reason})")
        else:
            unwritten = summary.get("unwritten", {})
            proxies = summary.get("proxies", {})
            known, found = compare_counts(summary["entities"], ref["entities"], unwritten, proxies)
            problems += [f"{p} (top level)" for p in found]
            problems += compare_blocks(info, ref, unwritten, proxies)
            if known:
                notes.append("known differences " + ", ".join(known))
            if proxies:
                # The import's proxies draw the graphics the file keeps of
                # them, where it keeps some; their extents are not compared.
                notes.append("proxies " + json.dumps(proxies, sort_keys=True))
            if not known and not proxies:
                problem = extents_problem(info["extents"], ref["extents"])
                if problem:
                    problems.append(problem)
    return "imported", seconds, "; ".join(notes), problems


def compare_counts(got_counts, want_counts, unwritten, proxies):
    """Entity counts per type of the import against the paired DXF's: equal
    but for kinds the package cannot decode, which arrive as proxies (or,
    where even that fails, are counted as unwritten). Gives the known
    differences and the problems."""
    known, problems = [], []
    proxied_away = 0
    for kind in sorted(set(want_counts) | set(got_counts)):
        if kind == "ACAD_PROXY_ENTITY":
            continue
        got = got_counts.get(kind, 0)
        want = want_counts.get(kind, 0)
        if got == want:
            continue
        raw_kinds, _ = KNOWN_DIFFERENCES.get(kind, ((), ""))
        explained = sum(unwritten.get(raw, 0) + proxies.get(raw, 0) for raw in raw_kinds)
        if got < want and want - got <= explained:
            known.append(f"{kind} {got}/{want}")
            proxied_away += want - got
        else:
            problems.append(f"{kind}: import {got}, paired DXF {want}")
    got = got_counts.get("ACAD_PROXY_ENTITY", 0)
    want = want_counts.get("ACAD_PROXY_ENTITY", 0)
    if got != want:
        # The import's proxies stand for kinds the paired DXF holds as themselves.
        if want <= got <= want + min(proxied_away, sum(proxies.values())):
            known.append(f"ACAD_PROXY_ENTITY {got}/{want}")
        else:
            problems.append(f"ACAD_PROXY_ENTITY: import {got}, paired DXF {want}")
    return known, problems


def compare_blocks(info, ref, unwritten, proxies):
    """References per block name and the contents of each block of the import
    against the paired DXF's. Anonymous blocks (dimension and array blocks) are
    numbered anew by each writer: their contents are compared as a whole."""
    problems = []
    mine, theirs = info.get("references", {}), ref.get("references", {})
    for name in sorted(set(mine) | set(theirs)):
        if name.startswith("*"):
            continue
        if mine.get(name, 0) != theirs.get(name, 0):
            problems.append(f"references of block {name}: import {mine.get(name, 0)}, paired DXF {theirs.get(name, 0)}")
    anonymous_refs = [sum(v for k, v in refs.items() if k.startswith("*")) for refs in (mine, theirs)]
    if anonymous_refs[0] != anonymous_refs[1]:
        problems.append(f"references of anonymous blocks: import {anonymous_refs[0]}, paired DXF {anonymous_refs[1]}")
    my_blocks, their_blocks = info.get("block_entities", {}), ref.get("block_entities", {})
    for name in sorted(set(my_blocks) | set(their_blocks)):
        if name.startswith("*"):
            continue
        if name not in my_blocks:
            # A block its own program added when saving the DXF (arrowheads): only
            # one something refers to must be there.
            if theirs.get(name, 0):
                problems.append(f"block {name} referred to but not imported")
            continue
        if name not in their_blocks:
            problems.append(f"block {name} imported but not in the paired DXF")
            continue
        _, found = compare_counts(my_blocks[name], their_blocks[name], unwritten, proxies)
        problems += [f"{p} (block {name})" for p in found]

    def anonymous(blocks):
        return sorted(json.dumps(c, sort_keys=True) for n, c in blocks.items() if n.startswith("*"))

    if anonymous(my_blocks) != anonymous(their_blocks) and not proxies and not unwritten:
        problems.append("contents of the anonymous blocks differ")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--node", default="node")
    parser.add_argument("--importer", type=Path, required=True)
    parser.add_argument("--samples", type=Path, required=True)
    parser.add_argument("--checker", type=Path, required=True)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--timeout", type=float, default=120)
    parser.add_argument("--max-old-space", type=int, default=2048)
    parser.add_argument("--only", default="", help="substring filter on sample paths")
    args = parser.parse_args()

    node = shutil.which(args.node)
    if not node:
        print(f"SKIP: {args.node} not found", flush=True)
        return SKIP
    args.node = node
    reader = args.importer.parent / "node_modules" / "@mlightcad" / "libredwg-web" / "wasm" / "libredwg-web.wasm"
    if not args.importer.exists() or not reader.exists():
        print(f"SKIP: the importer or its installed reader is missing ({reader})", flush=True)
        return SKIP
    if not args.samples.is_dir():
        print(f"SKIP: no sample folder at {args.samples}", flush=True)
        return SKIP
    samples = sorted(p for p in args.samples.rglob("*") if p.suffix.lower() == ".dwg" and args.only in str(p))
    if not samples:
        print(f"SKIP: no DWG samples under {args.samples}", flush=True)
        return SKIP

    failed = 0
    with tempfile.TemporaryDirectory(prefix="dwgimport-") as tmp:
        outdir = Path(tmp)
        os.chmod(outdir, 0o700)
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            results = list(pool.map(lambda d: (d, check_sample(d, args, outdir)), samples))
    print(f"{'sample':34} {'result':9} {'seconds':>8}  notes")
    for dwg, (status, seconds, notes, problems) in results:
        rel = str(dwg.relative_to(args.samples))
        print(f"{rel:34} {status:9} {seconds:8.2f}  {notes}")
        for problem in problems:
            print(f"    FAIL: {problem}")
        failed += bool(problems) or status in ("error", "timeout")
    print(f"{len(results) - failed} of {len(results)} samples passed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
