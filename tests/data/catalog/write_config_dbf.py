#!/usr/bin/python3
"""Writes a Config.dbf into a folder with an independent DBF writer (python3-dbf).

usage: write_config_dbf.py FOLDER MAJOR   (one row with MAJOR_VER = MAJOR)
       write_config_dbf.py FOLDER empty   (the MAJOR_VER column, no row)
       write_config_dbf.py FOLDER other   (one row, no MAJOR_VER column)
"""
import os
import sys

import dbf

folder, what = sys.argv[1], sys.argv[2]
path = os.path.join(folder, "Config.dbf")
spec = "OTHER I" if what == "other" else "MAJOR_VER I; MINOR_VER I"
table = dbf.Table(path, spec, dbf_type="vfp")
table.open(mode=dbf.READ_WRITE)
if what == "other":
    table.append((7,))
elif what != "empty":
    table.append((int(what), 2))
table.close()
