# Reads a DXF file with ezdxf's recovering loader, audits it and prints what
# the tests compare, one fact a line: kind TAB value [TAB value], each value as
# ezdxf gives it back.
# Exits 2 when ezdxf cannot read the file at all. Given several files, it
# reads each in turn: a "file" fact names it, an "exit" fact ends its facts,
# and the exit status is 0.
import sys

from ezdxf import recover


def shown(s):
    """A value as ezdxf gives it back, for a UTF-8 line: one that is no valid
    Unicode (a lone surrogate) cannot be encoded, and is shown with its
    escapes after an "invalid_unicode" fact."""
    try:
        s.encode("utf-8")
        return s, False
    except UnicodeEncodeError:
        return s.encode("utf-8", "backslashreplace").decode("utf-8"), True


def main(path):
    try:
        doc, rec = recover.readfile(path)
    except Exception as exc:
        print("fatal\t" + repr(exc))
        return 2
    # Ellipses as read, before the audit repairs or drops them.
    read = []
    for block in doc.blocks:
        for e in block.query("ELLIPSE"):
            axis = e.dxf.major_axis
            read.append(("ellipse", block.name, repr(e.dxf.ratio), repr(axis.x), repr(axis.y)))
    aud = doc.audit()
    lines = [("version", doc.dxfversion), ("encoding", doc.encoding)] + read
    for kind, entries in (("recover_error", rec.errors), ("recover_fix", rec.fixes),
                          ("audit_error", aud.errors), ("audit_fix", aud.fixes)):
        for e in entries:
            lines.append((kind, f"{e.code}: {e.message}"))
    for layer in doc.layers:
        lines.append(("layer", layer.dxf.name, str(layer.dxf.color)))
    for style in doc.styles:
        lines.append(("style", style.dxf.name))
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
        out = []
        for v in vals:
            text, invalid = shown(str(v))
            if invalid:
                print("invalid_unicode\t" + kind + "\t" + text)
            out.append(text.replace("\t", " ").replace("\n", " "))
        print("\t".join([kind] + out))
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 2:
        sys.exit(main(sys.argv[1]))
    for path in sys.argv[1:]:
        print("file\t" + path)
        code = main(path)
        print("exit\t" + str(code), flush=True)
