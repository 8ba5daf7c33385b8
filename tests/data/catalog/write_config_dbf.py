#!/usr/bin/python3
"""Writes Config.dbf tables into folders with an independent DBF writer (python3-dbf).

usage: write_config_dbf.py FOLDER WHAT [FOLDER WHAT ...]
  WHAT a number: one row with MAJOR_VER = WHAT
       empty:    the MAJOR_VER column, no row
       other:    one row, no MAJOR_VER column
"""
import os
import sys

import dbf

args = sys.argv[1:]
for folder, what in zip(args[0::2], args[1::2]):
    path = os.path.join(folder, "Config.dbf")
    columns = "OTHER I" if what == "other" else "MAJOR_VER I; MINOR_VER I"
    table = dbf.Table(path, columns, dbf_type="vfp")
    table.open(mode=dbf.READ_WRITE)
    if what == "other":
        table.append((7,))
    elif what != "empty":
        table.append((int(what), 2))
    table.close()
