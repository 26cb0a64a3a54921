# Reads a DXF file with ezdxf's recovering loader, audits it and prints what
# the tests compare, one fact a line: kind TAB value [TAB value].
# Exits 2 when ezdxf cannot read the file at all. Given several files, it
# reads each in turn: a "file" fact names it, an "exit" fact ends its facts,
# and the exit status is 0.
import sys

from ezdxf import recover


def joined(s):
    """A value as a UTF-16 reader holds it: the escapes of a surrogate pair
    (two \\U+ escapes, decoded one by one) become the one character again."""
    return s.encode("utf-16-le", "surrogatepass").decode("utf-16-le", "replace")


def main(path):
    try:
        doc, rec = recover.readfile(path)
    except Exception as exc:
        print("fatal\t" + repr(exc))
        return 2
    aud = doc.audit()
    lines = [("version", doc.dxfversion), ("encoding", doc.encoding)]
    for kind, entries in (("recover_error", rec.errors), ("recover_fix", rec.fixes),
                          ("audit_error", aud.errors), ("audit_fix", aud.fixes)):
        for e in entries:
            lines.append((kind, f"{e.code}: {e.message}"))
    for layer in doc.layers:
        lines.append(("layer", layer.dxf.name, str(layer.dxf.color)))
    for d in doc.dimstyles:
        lines.append(("dimstyle", d.dxf.name))
    for name in doc.layout_names():
        lines.append(("layout", name))
    for block in doc.blocks:
        for e in block:
            lines.append(("entity", block.name, e.dxftype()))
            if e.dxftype() == "TEXT":
                lines.append(("text", e.dxf.text))
            if e.dxftype() == "DIMENSION":
                lines.append(("dimension", e.dxf.geometry, e.dxf.get("dimstyle", "")))
            if e.dxftype() == "IMAGE":
                lines.append(("image", e.image_def.dxf.filename if e.image_def else ""))
    for kind, *vals in lines:
        print("\t".join([kind] + [joined(str(v)).replace("\t", " ").replace("\n", " ") for v in vals]))
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 2:
        sys.exit(main(sys.argv[1]))
    for path in sys.argv[1:]:
        print("file\t" + path)
        code = main(path)
        print("exit\t" + str(code), flush=True)
