"""Prints an .xls workbook as JSON, read by xlrd, for the xls tests."""
import json
import sys

import xlrd


def cell(c):
    if c.ctype == xlrd.XL_CELL_EMPTY or c.ctype == xlrd.XL_CELL_BLANK:
        return None
    if c.ctype == xlrd.XL_CELL_NUMBER:
        return {"n": c.value}
    if c.ctype == xlrd.XL_CELL_TEXT:
        return {"t": c.value}
    if c.ctype == xlrd.XL_CELL_ERROR:
        return {"e": c.value}
    return {"other": str(c.value)}


book = xlrd.open_workbook(sys.argv[1])
out = {"sheets": []}
for sheet in book.sheets():
    out["sheets"].append({
        "name": sheet.name,
        "selected": bool(sheet.sheet_selected),
        "shown": bool(sheet.sheet_visible),
        "rows": [[cell(sheet.cell(r, c)) for c in range(sheet.ncols)] for r in range(sheet.nrows)],
    })
json.dump(out, sys.stdout, ensure_ascii=False)
