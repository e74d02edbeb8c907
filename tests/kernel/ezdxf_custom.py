#!/usr/bin/python3
"""Prints what ezdxf reads of the kernel's records in a DXF file, as JSON.

Usage: ezdxf_custom.py FILE

Output: "records", one per record of a type ezdxf does not know (the kernel's
classes), in file order, with its section, type, handle and the groups after the
common parts (for entities after the AcDbEntity part, for objects after the
handle and owner groups) as [code, value] pairs, points as lists; "classes", the
CLASSES entries as [1, 2, 3, 90, 281]; "project_keys", the keys of the
dictionary "SketvonProjectDic" in the named objects dictionary (null when there
is none); "layers", the layer names. Exit code 0 on success, 1 with a one-line
reason on stderr when ezdxf cannot read the file.
"""
import json
import sys


def value(tag):
    v = tag.value
    if isinstance(v, (tuple, list)) or hasattr(v, "x"):
        return [float(c) for c in v]
    if isinstance(v, float):
        return v
    if isinstance(v, int):
        return v
    return str(v)


def own_groups(entity, is_entity):
    subclasses = entity.xtags.subclasses
    # subclasses[0] holds the handle, owner and application groups of every record;
    # an entity's common part follows as AcDbEntity.
    rest = list(subclasses[1:])
    if is_entity and rest and rest[0][0].value == "AcDbEntity":
        rest = rest[1:]
    groups = []
    for subclass in rest:
        for tag in subclass:
            groups.append([tag.code, value(tag)])
    return groups


def custom_records(doc):
    from ezdxf.entities import DXFTagStorage

    records = []
    for entity in doc.modelspace():
        if isinstance(entity, DXFTagStorage):
            records.append({"section": "ENTITIES", "type": entity.dxftype(), "handle": entity.dxf.handle,
                            "groups": own_groups(entity, True)})
    for entity in doc.objects:
        if isinstance(entity, DXFTagStorage):
            records.append({"section": "OBJECTS", "type": entity.dxftype(), "handle": entity.dxf.handle,
                            "groups": own_groups(entity, False)})
    return records


def main(path):
    import ezdxf

    doc = ezdxf.readfile(path)
    classes = []
    for cls in doc.classes.classes.values():
        classes.append([cls.dxf.name, cls.dxf.cpp_class_name, cls.dxf.app_name, cls.dxf.flags,
                        cls.dxf.is_an_entity])
    keys = None
    if "SketvonProjectDic" in doc.rootdict:
        keys = sorted(doc.rootdict["SketvonProjectDic"].keys())
    layers = sorted(layer.dxf.name for layer in doc.layers)
    print(json.dumps({"records": custom_records(doc), "classes": classes, "project_keys": keys,
                      "layers": layers}))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print("usage: ezdxf_custom.py FILE", file=sys.stderr)
        sys.exit(2)
    try:
        main(sys.argv[1])
    except Exception as error:  # noqa: BLE001 - any failure of the checker is one line
        print(f"{type(error).__name__}: {error}", file=sys.stderr)
        sys.exit(1)
