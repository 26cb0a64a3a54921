# Reads a DXF file with ezdxf's recovering loader, audits it and prints what
# the tests compare, as one JSON object. Exits 2 when ezdxf cannot read it.
import json
import sys

from ezdxf import recover


def msgs(entries):
    return [f"{e.code}: {e.message}" for e in entries]


def main(path):
    try:
        doc, rec = recover.readfile(path)
    except Exception as exc:  # the file is not DXF at all
        print(json.dumps({"fatal": repr(exc)}))
        return 2
    aud = doc.audit()
    out = {
        "version": doc.dxfversion,
        "encoding": doc.encoding,
        "recover_errors": msgs(rec.errors),
        "recover_fixes": msgs(rec.fixes),
        "audit_errors": msgs(aud.errors),
        "audit_fixes": msgs(aud.fixes),
        "layers": {l.dxf.name: l.dxf.color for l in doc.layers},
        "dimstyles": sorted(d.dxf.name for d in doc.dimstyles),
        "styles": sorted(s.dxf.name for s in doc.styles),
        "layouts": sorted(doc.layout_names()),
        "blocks": sorted(b.name for b in doc.blocks),
    }
    texts = []
    kinds = {}
    for block in doc.blocks:
        for e in block:
            t = e.dxftype()
            key = block.name + ":" + t
            kinds[key] = kinds.get(key, 0) + 1
            if t == "TEXT":
                texts.append(e.dxf.text)
    out["texts"] = texts
    out["kinds"] = kinds
    print(json.dumps(out, ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
