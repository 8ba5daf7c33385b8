# Damages a catalog table as a disk or another program does, for the start-up repair tests:
#   damage_table.py TABLE.dbf memo-references N   garbage over the memo references of N records
#   damage_table.py TABLE.dbf count +N            a header counting N records more than there are
#   damage_table.py TABLE.dbf wipe-header         the 32 header bytes zeroed
# Prints what it changed, one line.
import struct
import sys


def descriptors(data):
    header_length, record_length = struct.unpack_from("<HH", data, 8)
    fields, at = [], 32
    while data[at] != 0x0D:
        kind = chr(data[at + 11])
        offset = struct.unpack_from("<I", data, at + 12)[0]
        fields.append((kind, offset))
        at += 32
    return header_length, record_length, fields


def memo_references(data, wanted):
    header_length, record_length, fields = descriptors(data)
    count = struct.unpack_from("<I", data, 4)[0]
    memos = [offset for kind, offset in fields if kind in "MX"]
    # Blocks far past the end of the memo file, and text where the number was.
    garbage = [0x00FFFFF0, 0x7FFFFF00, 0x64636261]
    changed = 0
    for record in range(count):
        if changed == wanted:
            break
        base = header_length + record * record_length
        for offset in memos:
            value = struct.unpack_from("<I", data, base + offset)[0]
            if value in (0, 0x20202020):
                continue
            struct.pack_into("<I", data, base + offset, garbage[changed % len(garbage)])
            changed += 1
            break
    return "%d memo references" % changed


def main():
    path, what = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        data = bytearray(f.read())
    if what == "memo-references":
        said = memo_references(data, int(sys.argv[3]))
    elif what == "count":
        count = struct.unpack_from("<I", data, 4)[0] + int(sys.argv[3])
        struct.pack_into("<I", data, 4, count)
        said = "count %d" % count
    elif what == "wipe-header":
        data[0:32] = bytes(32)
        said = "header wiped"
    else:
        sys.exit("unknown damage " + what)
    with open(path, "r+b") as f:
        f.write(data)
    print(said)


main()
