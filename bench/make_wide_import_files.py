#!/usr/bin/python3
"""Writes the small hostile import files of bench/import_wide_bench.cpp into the folder given:
  wide_dates.csv     a first line of 16,384 date cells (the widest sheet), then a line of amounts
  wide_padded.csv    the same dates, each padded by blanks to about 1 KB (a 16 MB first line)
  wide_names.csv     one header name repeated 16,384 times, then a line of amounts
  wide_dates.xlsx    the wide_dates table as a workbook (one shared string for every date)
  sheet_list.xlsx    a workbook part that repeats an empty sheet entry (about 235 MB of XML)
  relationships.xlsx a workbook whose relationships part lists 20 million relationships
  styles_formats.xlsx a styles part of 65,000 date number formats and 65,000 cell formats (within
                     the limits)
  styles_list.xlsx   a styles part that repeats one date number format 3 million times before its
                     65,536 cell formats
  format_code.xlsx   one number format code of 160,000 characters (refused)
  format_codes.xlsx  65,536 number format codes of 2,001 characters (refused)
  format_codes_at_limit.xlsx 65,536 number format codes of 1,024 characters, every one of them
                     minutes ("m" after "m", an "h" at the end), read
"""
import os
import sys
import zipfile

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
WIDTH = 16384


def col(n):
    s = ""
    n += 1
    while n:
        n, r = divmod(n - 1, 26)
        s = chr(65 + r) + s
    return s


with open(os.path.join(out, "wide_dates.csv"), "w") as f:
    f.write(",".join(["1/04/2026"] * WIDTH) + "\n" + ",".join(["12.50"] * WIDTH) + "\n")
with open(os.path.join(out, "wide_padded.csv"), "w") as f:
    pad = " " * 500
    f.write(",".join([pad + "1/04/2026" + pad] * WIDTH) + "\n" + ",".join(["12.50"] * WIDTH) + "\n")
with open(os.path.join(out, "wide_names.csv"), "w") as f:
    f.write(",".join(["Amount"] * WIDTH) + "\n" + ",".join(["12.50"] * WIDTH) + "\n")

REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
RNS = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
CONTENT_TYPES = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                 '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                 '<Default Extension="xml" ContentType="application/xml"/></Types>')
ROOT_RELS = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
             '<Relationship Id="rId1" Type="%sofficeDocument" Target="xl/workbook.xml"/></Relationships>' % REL)
WORKBOOK = ('<?xml version="1.0" encoding="UTF-8"?><workbook %s %s><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/>'
            '</sheets></workbook>' % (NS, RNS))
WORKBOOK_RELS = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                 '<Relationship Id="rId1" Type="%sworksheet" Target="worksheets/sheet1.xml"/>'
                 '<Relationship Id="rId2" Type="%ssharedStrings" Target="sharedStrings.xml"/></Relationships>' % (REL, REL))
SHEET = ('<?xml version="1.0" encoding="UTF-8"?><worksheet %s><sheetData><row r="1">%s</row><row r="2">%s</row>'
         '</sheetData></worksheet>' % (
             NS, "".join('<c r="%s1" t="s"><v>0</v></c>' % col(c) for c in range(WIDTH)),
             "".join('<c r="%s2"><v>12.5</v></c>' % col(c) for c in range(WIDTH))))
STYLES_RELS = WORKBOOK_RELS.replace("</Relationships>", '<Relationship Id="rId3" Type="%sstyles" Target="styles.xml"/>'
                                    "</Relationships>" % REL)
STRINGS = '<?xml version="1.0" encoding="UTF-8"?><sst %s count="1" uniqueCount="1"><si><t>1/04/2026</t></si></sst>' % NS


def workbook(name, parts, streamed=None):
    """parts: name -> text; streamed: (name, head, repeated unit, count, tail) written in chunks."""
    with zipfile.ZipFile(os.path.join(out, name), "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for part, text in parts.items():
            z.writestr(part, text)
        if streamed:
            part, head, unit, count, tail = streamed
            with z.open(part, "w", force_zip64=True) as f:
                f.write(head.encode())
                chunk = (unit * 65536).encode()
                done = 0
                while done + 65536 <= count:
                    f.write(chunk)
                    done += 65536
                f.write((unit * (count - done)).encode())
                f.write(tail.encode())


base = {"[Content_Types].xml": CONTENT_TYPES, "_rels/.rels": ROOT_RELS}
workbook("wide_dates.xlsx", dict(base, **{"xl/workbook.xml": WORKBOOK, "xl/_rels/workbook.xml.rels": WORKBOOK_RELS,
                                          "xl/sharedStrings.xml": STRINGS, "xl/worksheets/sheet1.xml": SHEET}))
workbook("sheet_list.xlsx", dict(base, **{"xl/_rels/workbook.xml.rels": WORKBOOK_RELS, "xl/sharedStrings.xml": STRINGS,
                                          "xl/worksheets/sheet1.xml": SHEET}),
         ("xl/workbook.xml", '<?xml version="1.0" encoding="UTF-8"?><workbook %s %s><sheets>' % (NS, RNS), "<sheet/>",
          29_000_000, "</sheets></workbook>"))
workbook("relationships.xlsx", dict(base, **{"xl/workbook.xml": WORKBOOK, "xl/sharedStrings.xml": STRINGS,
                                             "xl/worksheets/sheet1.xml": SHEET}),
         ("xl/_rels/workbook.xml.rels",
          '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">',
          '<Relationship Id="r" Type="t" Target="x"/>', 20_000_000, "</Relationships>"))

# Cell formats that name no custom number format: a reader that looks each one up in the list of
# number formats by walking it walks the whole list for each.
CELL_FORMATS = "<cellXfs>" + '<xf numFmtId="0"/>' * 65000 + "</cellXfs>"
workbook("styles_formats.xlsx", dict(base, **{"xl/workbook.xml": WORKBOOK, "xl/_rels/workbook.xml.rels": STYLES_RELS,
                                              "xl/sharedStrings.xml": STRINGS, "xl/worksheets/sheet1.xml": SHEET,
                                              "xl/styles.xml": '<?xml version="1.0" encoding="UTF-8"?><styleSheet %s><numFmts>%s</numFmts>%s</styleSheet>' % (
                                                  NS, "".join('<numFmt numFmtId="%d" formatCode="d/mm/yyyy"/>' % (164 + i) for i in range(65000)),
                                                  CELL_FORMATS)}))
workbook("styles_list.xlsx", dict(base, **{"xl/workbook.xml": WORKBOOK, "xl/_rels/workbook.xml.rels": STYLES_RELS,
                                           "xl/sharedStrings.xml": STRINGS, "xl/worksheets/sheet1.xml": SHEET}),
         ("xl/styles.xml", '<?xml version="1.0" encoding="UTF-8"?><styleSheet %s><numFmts>' % NS,
          '<numFmt numFmtId="164" formatCode="d/mm/yyyy"/>', 3_000_000,
          "</numFmts><cellXfs>" + '<xf numFmtId="0"/>' * 65536 + "</cellXfs></styleSheet>"))


# Number format codes whose every "m" asks whether the code holds hours or seconds, answered only
# by its last character: a reader that looks again for each "m" costs the square of the length.
def format_styles(codes, length):
    code = "m" * (length - 1) + "h"
    return ('<?xml version="1.0" encoding="UTF-8"?><styleSheet %s><numFmts>%s</numFmts>%s</styleSheet>' % (
        NS, "".join('<numFmt numFmtId="%d" formatCode="%s"/>' % (164 + i, code) for i in range(codes)), CELL_FORMATS))


for name, codes, length in (("format_code.xlsx", 1, 160_000), ("format_codes.xlsx", 65_536, 2_001),
                            ("format_codes_at_limit.xlsx", 65_536, 1_024)):
    workbook(name, dict(base, **{"xl/workbook.xml": WORKBOOK, "xl/_rels/workbook.xml.rels": STYLES_RELS,
                                 "xl/sharedStrings.xml": STRINGS, "xl/worksheets/sheet1.xml": SHEET,
                                 "xl/styles.xml": format_styles(codes, length)}))
