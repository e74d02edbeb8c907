#!/usr/bin/python3
"""The import program's command line: exit codes, the one stderr line, and
that a failed run leaves no output file and keeps an existing one whole.

Exit codes: 0 passed, 1 failed, 77 skipped (node, the installed reader or
the samples are missing).
"""
import argparse
import json
import os
import resource
import signal
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SKIP = 77


class Case:
    def __init__(self, args, node, importer, sample, work):
        self.args = args
        self.node = node
        self.importer = importer
        self.sample = sample
        self.work = work

    def run(self, *argv, cwd=None, max_file_size=None):
        def limit():
            # A write beyond the limit then fails with EFBIG instead of a signal.
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (max_file_size, max_file_size))

        proc = subprocess.run([self.node, str(self.importer), *map(str, argv)], capture_output=True,
                              text=True, timeout=self.args.timeout, cwd=cwd or self.work,
                              preexec_fn=limit if max_file_size else None)
        return proc.returncode, proc.stdout, proc.stderr

    def run_to_stdout(self, input, close_early=False):
        """Runs with the output on stdout; returns the exit code, the stdout
        bytes (nothing when the reader closed its end at once) and stderr."""
        proc = subprocess.Popen([self.node, str(self.importer), str(input), "-"], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, cwd=self.work)
        if close_early:
            proc.stdout.close()
            err = proc.stderr.read()
            proc.stderr.close()
            return proc.wait(timeout=self.args.timeout), b"", err.decode("utf-8", "replace")
        out, err = proc.communicate(timeout=self.args.timeout)
        return proc.returncode, out, err.decode("utf-8", "replace")


def one_line(stderr):
    lines = stderr.splitlines()
    return len(lines) == 1 and lines[0].strip() != ""


def leftovers(folder, name):
    return [p.name for p in Path(folder).iterdir() if p.name.startswith("." + name)]


def check_refusal(case, name, argv, output, expect_in_reason="", **kwargs):
    code, out, err = case.run(*argv, **kwargs)
    problems = []
    if code == 0:
        problems.append("exit code 0")
    if code < 0:
        problems.append(f"killed by signal {-code}")
    if out:
        problems.append(f"wrote to stdout: {out[:200]!r}")
    if not one_line(err):
        problems.append(f"reason is not one line: {err!r}")
    if expect_in_reason and expect_in_reason not in err:
        problems.append(f"reason does not name {expect_in_reason!r}: {err!r}")
    if output is not None and Path(output).parent.is_dir():
        if leftovers(Path(output).parent, Path(output).name):
            problems.append("temporary file left")
    return name, problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--node", default="node")
    parser.add_argument("--importer", type=Path, required=True)
    parser.add_argument("--samples", type=Path, required=True)
    parser.add_argument("--timeout", type=float, default=120)
    args = parser.parse_args()

    node = shutil.which(args.node)
    reader = args.importer.parent / "node_modules" / "@mlightcad" / "libredwg-web" / "wasm" / "libredwg-web.wasm"
    if not node:
        print(f"SKIP: {args.node} not found")
        return SKIP
    if not args.importer.exists() or not reader.exists():
        print(f"SKIP: the importer or its installed reader is missing ({reader})")
        return SKIP
    sample = args.samples / "2018" / "Line.dwg"
    if not sample.exists():
        print(f"SKIP: sample {sample} is missing")
        return SKIP

    results = []
    with tempfile.TemporaryDirectory(prefix="dwgimport-cli-") as tmp:
        work = Path(tmp)
        case = Case(args, node, args.importer.resolve(), sample, work)

        # Refusals, each leaving nothing behind.
        results.append(check_refusal(case, "no arguments", [], None))
        results.append(check_refusal(case, "missing input", [work / "absent.dwg", work / "a.dxf"], work / "a.dxf", "absent.dwg"))
        results.append(check_refusal(case, "input is a folder", [work, work / "b.dxf"], work / "b.dxf"))
        text = work / "notes.dwg"
        text.write_text("0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF\n")
        results.append(check_refusal(case, "not a DWG", [text, work / "c.dxf"], work / "c.dxf", "notes.dwg"))
        cut = work / "cut.dwg"
        cut.write_bytes(sample.read_bytes()[:200])
        results.append(check_refusal(case, "cut short", [cut, work / "d.dxf"], work / "d.dxf", "cut.dwg"))
        noise = work / "noise.dwg"
        noise.write_bytes(b"AC1032" + bytes((i * 7919 + 13) % 251 for i in range(65536)))
        results.append(check_refusal(case, "noise after the magic", [noise, work / "e.dxf"], work / "e.dxf", "noise.dwg"))
        results.append(check_refusal(case, "output folder missing", [sample, work / "none" / "f.dxf"], None, "f.dxf"))
        (work / "g.dxf").mkdir()
        results.append(check_refusal(case, "output is a folder", [sample, work / "g.dxf"], work / "g.dxf"))
        for name, (a, b) in {"missing input": ("a", "absent"), "not a DWG": ("c", "notes"),
                             "cut short": ("d", "cut"), "noise after the magic": ("e", "noise")}.items():
            if (work / f"{a}.dxf").exists():
                results.append((name, ["an output file was left"]))

        # A failed run keeps an existing output whole.
        kept = work / "kept.dxf"
        kept.write_text("earlier result\n")
        results.append(check_refusal(case, "failure keeps the old output", [noise, kept], kept))
        if kept.read_text() != "earlier result\n":
            results.append(("failure keeps the old output", ["the existing output was changed"]))

        # A write that fails half way (the file size limit) leaves neither a
        # half file nor a temporary one, and the old output stays.
        results.append(check_refusal(case, "failed write", [sample, kept], kept, "kept.dxf", max_file_size=4096))
        if kept.read_text() != "earlier result\n":
            results.append(("failed write", ["the existing output was changed"]))

        # Success replaces it, and prints exactly one JSON line.
        code, out, err = case.run(sample, kept)
        problems = []
        if code != 0:
            problems.append(f"exit code {code}: {err!r}")
        if out:
            problems.append(f"wrote to stdout: {out[:200]!r}")
        summary = None
        if one_line(err):
            try:
                summary = json.loads(err)
            except ValueError:
                problems.append(f"stderr is not JSON: {err!r}")
        else:
            problems.append(f"stderr is not one line: {err!r}")
        if not kept.read_bytes().startswith(b"  0\r\nSECTION\r\n  2\r\nHEADER"):
            problems.append("the output is not a DXF file")
        if leftovers(work, kept.name):
            problems.append("temporary file left")
        results.append(("import replaces the old output", problems))

        # "-" writes the same drawing and line to stdout, and no file.
        quiet = work / "stdout"
        quiet.mkdir()
        case.work = quiet
        code, out, err = case.run_to_stdout(sample)
        problems = []
        if code != 0:
            problems.append(f"exit code {code}: {err!r}")
        if out != kept.read_bytes():
            problems.append(f"stdout differs from the written file ({len(out)} bytes)")
        if summary is not None and (not one_line(err) or json.loads(err) != summary):
            problems.append(f"stderr differs from the file run's: {err!r}")
        if any(quiet.iterdir()):
            problems.append("a file was written")
        results.append(("import to stdout", problems))
        results.append(check_refusal(case, "failure to stdout", [noise, "-"], None, "noise.dwg"))
        code, out, err = case.run_to_stdout(sample, close_early=True)
        problems = []
        if code != 5:
            problems.append(f"exit code {code}, not 5")
        if not one_line(err) or "EPIPE" not in err:
            problems.append(f"reason is not one line naming EPIPE: {err!r}")
        results.append(("stdout closed by the reader", problems))
        case.work = work

        # A damaged reader module is refused in one line, as any other failure.
        damaged = work / "damaged"
        shutil.copytree(args.importer.parent / "node_modules", damaged / "node_modules", symlinks=True)
        for script in args.importer.parent.glob("*.mjs"):
            shutil.copy(script, damaged / script.name)
        module = damaged / reader.relative_to(args.importer.parent)
        module.write_bytes(reader.read_bytes()[:100000])
        damaged_case = Case(args, node, damaged / "dwgimport.mjs", sample, work)
        name, problems = check_refusal(damaged_case, "damaged reader module", [sample, "-"], None, "could not be loaded")
        code, _, _ = damaged_case.run(sample, "-")
        if code != 6:
            problems.append(f"exit code {code}, not 6")
        results.append((name, problems))

        # A file older than R13 is refused on its header alone: even with the
        # reader module damaged, the refusal names the old version, so the
        # reader never ran over the (here damaged) rest of the file.
        for magic in ("AC1009", "AC1006", "AC1004", "AC1003", "AC2.10", "AC1.40", "AC1.50", "MC0.0\x00"):
            old = work / f"old-{magic[:5]}.dwg"
            old.write_bytes(magic.encode("latin1") + bytes((i * 7919 + 13) % 251 for i in range(65536)))
            name, problems = check_refusal(damaged_case, f"older than R13 {magic.strip(chr(0))}", [old, "-"], None,
                                           "older than R13")
            code, _, err = damaged_case.run(old, "-")
            if code != 4:
                problems.append(f"exit code {code}, not 4")
            if "\x00" in err:
                problems.append(f"the header's bytes reach the reason raw: {err!r}")
            results.append((name, problems))
        # R13 and later still go to the reader (which is damaged here).
        newer = work / "newer.dwg"
        newer.write_bytes(b"AC1012" + bytes(4096))
        results.append(check_refusal(damaged_case, "R13 header goes to the reader", [newer, "-"], None,
                                     "could not be loaded"))

        # --summary counts the same and writes nothing.
        quiet = work / "quiet"
        quiet.mkdir()
        code, out, err = case.run("--summary", sample, cwd=quiet)
        problems = []
        if code != 0:
            problems.append(f"exit code {code}: {err!r}")
        if out or not one_line(err):
            problems.append(f"output beyond one stderr line: {out!r} {err!r}")
        elif summary is not None and json.loads(err) != summary:
            problems.append(f"counts differ from the import's: {err!r}")
        if any(quiet.iterdir()):
            problems.append("a file was written")
        results.append(("--summary", problems))
        results.append(check_refusal(case, "--summary with an output", ["--summary", sample, work / "h.dxf"], work / "h.dxf"))

    failed = 0
    for name, problems in results:
        print(f"{name:32} {'FAIL' if problems else 'ok'}")
        for problem in problems:
            print(f"    {problem}")
        failed += bool(problems)
    print(f"{len(results) - failed} of {len(results)} cases passed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
