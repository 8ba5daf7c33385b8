# Reads a catalog table with the independent reader and prints its columns and records, one
# per line. Catalog tables hold doubles in 'B' columns, which the reader counts among the
# memo types, so a table without memo columns has no memo file to find.
import sys

from dbfread import DBF, FieldParser


class Parser(FieldParser):
    # Binary memo columns are memos of binary blocks.
    def parseX(self, field, data):
        return self.parseM(field, data)


def show(value):
    if value is None:
        return "None"
    if isinstance(value, bytes):
        return "hex:" + value.hex()
    if hasattr(value, "isoformat"):
        return value.isoformat(timespec="milliseconds")
    return str(value) if isinstance(value, str) else repr(value)


table = DBF(sys.argv[1], encoding="utf-8", parserclass=Parser, char_decode_errors="strict",
            ignore_missing_memofile=True)
for f in table.fields:
    print("field %s %s %d %d" % (f.name, f.type, f.length, f.decimal_count))
count = 0
for record in table:
    count += 1
    print("record " + "|".join("%s=%s" % (k, show(v)) for k, v in record.items()))
print("records %d" % count)
print("deleted %d" % len(list(table.deleted)))
