# The facts of ezdxf_check.py, then one line per DIMENSION: where it lies, its
# block, its type, its text, what ezdxf measures, and how many entities its
# block holds (-1 when the block is missing).
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ezdxf_check  # noqa: E402
from ezdxf import recover  # noqa: E402


def main(path):
    rc = ezdxf_check.main(path)
    if rc != 0:
        return rc
    doc, _ = recover.readfile(path)
    for block in doc.blocks:
        for e in block:
            if e.dxftype() != "DIMENSION":
                continue
            name = e.dxf.get("geometry", "")
            blk = doc.blocks.get(name) if name else None
            count = len(blk) if blk is not None else -1
            try:
                measured = "%.6f" % e.get_measurement()
            except Exception as exc:  # a dimension ezdxf cannot measure
                measured = "error " + type(exc).__name__
            print("\t".join(["dim", block.name, name, str(e.dimtype), e.dxf.get("text", ""), measured,
                             str(count)]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
