#!/usr/bin/python3
"""Runs ezdxf_info.py's summary over many files in one process.

Usage: ezdxf_batch.py INFO_SCRIPT FILE...

Prints one JSON object per file and line: {"file": FILE, "info": {...}} or,
when ezdxf cannot read it, {"file": FILE, "error": "reason"}. When only the
extents fail (ezdxf cannot draw some proxy graphics), the counts and names are
still given, with "extentsError" in place of the extents. Starting Python
and ezdxf once per batch instead of once per file keeps the sample
comparison quick.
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


def main(argv):
    if len(argv) < 2:
        print("usage: ezdxf_batch.py INFO_SCRIPT FILE...", file=sys.stderr)
        return 2
    module = load(argv[1])
    for path in argv[2:]:
        line = summary(module, path)
        sys.stdout.write(json.dumps(line, sort_keys=True) + "\n")
        sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
