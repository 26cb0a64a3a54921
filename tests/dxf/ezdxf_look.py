# Reads a DXF file with ezdxf's recovering loader and prints what the tool
# tests compare, one fact a line: kind TAB value [TAB value]...
#   layer NAME COLOUR; layout NAME;
#   entity LAYOUT-OR-BLOCK TYPE LAYER COLOUR (COLOUR 256 by layer, 0 by block);
#   text LAYOUT-OR-BLOCK TEXT HEIGHT X1 Y1 X2 Y2 (insert and alignment point);
#   viewport LAYOUT; polyline LAYOUT VERTICES; dimension LAYOUT TYPE;
#   recover_error, audit_error, fatal as ezdxf reports them.
# Exits 2 when ezdxf cannot read the file at all.
import sys

from ezdxf import recover


def num(v):
    return repr(float(v))


def main(path):
    try:
        doc, rec = recover.readfile(path)
    except Exception as exc:
        print("fatal\t" + repr(exc))
        return 2
    aud = doc.audit()
    lines = [("version", doc.dxfversion)]
    for kind, entries in (("recover_error", rec.errors), ("audit_error", aud.errors)):
        for e in entries:
            lines.append((kind, f"{e.code}: {e.message}"))
    for layer in doc.layers:
        lines.append(("layer", layer.dxf.name, layer.dxf.color))
    for name in doc.layout_names():
        lines.append(("layout", name))
    for block in doc.blocks:
        where = block.name
        for e in block:
            t = e.dxftype()
            lines.append(("entity", where, t, e.dxf.get("layer", ""), e.dxf.get("color", 256)))
            if t == "TEXT":
                ins = e.dxf.insert
                al = e.dxf.get("align_point", ins)
                lines.append(("text", where, e.dxf.text, num(e.dxf.height),
                              num(ins[0]), num(ins[1]), num(al[0]), num(al[1])))
            elif t == "VIEWPORT":
                lines.append(("viewport", where))
            elif t in ("LWPOLYLINE", "POLYLINE"):
                n = len(e) if t == "LWPOLYLINE" else len(list(e.vertices))
                lines.append(("polyline", where, n))
            elif t == "DIMENSION":
                lines.append(("dimension", where, e.dxf.dimtype & 7))
    for kind, *vals in lines:
        print("\t".join([kind] + [str(v).replace("\t", " ").replace("\n", " ") for v in vals]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
