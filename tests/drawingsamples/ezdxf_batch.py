#!/usr/bin/python3
"""Runs ezdxf_info.py's summary over many files in one process.

Usage: ezdxf_batch.py [--extents-kinds KIND,...] INFO_SCRIPT FILE...

Prints one JSON object per file and line: {"file": FILE, "info": {...}} or,
when ezdxf cannot read it, {"file": FILE, "error": "reason"}. When only the
extents fail (ezdxf cannot draw some proxy graphics), the counts and names are
still given, with "extentsError" in place of the extents. Starting Python
and ezdxf once per batch instead of once per file keeps the sample
comparison quick.

With --extents-kinds only model-space entities of those kinds count for the
extents: the kinds a reader models, so that kinds it keeps as opaque records
(drawn by ezdxf, not by the reader) do not stand between the two.
"""
import importlib.util
import json
import sys


def load(script):
    spec = importlib.util.spec_from_file_location("ezdxf_info", script)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def summary(module, path):
    try:
        return {"file": path, "info": module.info(path)}
    except Exception as error:  # a file ezdxf refuses is a result, not a crash
        reason = " ".join(str(error).split()) or type(error).__name__
    extents = module.model_space_extents
    module.model_space_extents = lambda msp: None
    try:
        result = module.info(path)
    except Exception:
        return {"file": path, "error": reason}
    finally:
        module.model_space_extents = extents
    del result["extents"]
    return {"file": path, "info": result, "extentsError": reason}


def restrict_extents(module, kinds):
    extents = module.model_space_extents

    def of_kinds(msp):
        return extents([entity for entity in msp if entity.dxftype() in kinds])

    module.model_space_extents = of_kinds


def main(argv):
    args = argv[1:]
    kinds = None
    if len(args) >= 2 and args[0] == "--extents-kinds":
        kinds = set(args[1].split(","))
        args = args[2:]
    if not args:
        print("usage: ezdxf_batch.py [--extents-kinds KIND,...] INFO_SCRIPT FILE...", file=sys.stderr)
        return 2
    module = load(args[0])
    if kinds is not None:
        restrict_extents(module, kinds)
    for path in args[1:]:
        line = summary(module, path)
        sys.stdout.write(json.dumps(line, sort_keys=True) + "\n")
        sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
