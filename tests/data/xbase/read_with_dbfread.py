# Reads a table with the independent reader and prints its columns and records, one per
# line, in a form the C++ test compares against what it wrote.
import sys

from dbfread import DBF, FieldParser


class Parser(FieldParser):
    # The reader does not know binary memo columns; they are memos of binary blocks.
    def parseX(self, field, data):
        return self.parseM(field, data)


def show(value):
    if value is None:
        return "None"
    if isinstance(value, str):
        return value
    if isinstance(value, bytes):
        try:
            if type(value).__name__ == "TextMemo":
                return value.decode("utf-8")
        except UnicodeDecodeError:
            pass
        return "hex:" + value.hex()
    if hasattr(value, "isoformat"):
        return value.isoformat(timespec="milliseconds")
    return repr(value)


# The reader counts double columns ('B') among memo types, so a table with doubles and no
# memo column would be refused for the memo file it does not need.
table = DBF(sys.argv[1], encoding="utf-8", parserclass=Parser, char_decode_errors="strict",
            ignore_missing_memofile=True)
for f in table.fields:
    print("field %s %s %d %d" % (f.name, f.type, f.length, f.decimal_count))
for record in table:
    print("record " + "|".join("%s=%s" % (k, show(v)) for k, v in record.items()))
print("deleted %d" % len(list(table.deleted)))
