#!/usr/bin/python3
"""Writes the large import benchmark files into the folder given: large.csv (about 50 MB) and
large.xlsx (200,000 rows by 10 columns, shared strings and numbers, as spreadsheet programs
write them), plus sizes.txt with the size of each table's text (the table written as CSV)."""
import io
import os
import random
import sys
import zipfile

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
rng = random.Random(18)
NAMES = ["Acme Pty Ltd", "Beta Plumbing", "Carter & Sons", 'The "Best" Cafe', "Delta, Inc.", "Echo Electrical",
         "Foxtrot Freight", "Golf Landscaping", "Hotel Central", "India Imports"]
CATEGORIES = ["Sales", "Rent", "Wages", "Fuel", "Stock", "Insurance", "Power", "Phone"]
HEADERS = ["date", "description", "customer", "category", "amount", "gst", "invoice", "status", "quantity", "note"]


def csv_field(text):
    if any(ch in text for ch in ',"\n\r'):
        return '"' + text.replace('"', '""') + '"'
    return text


def make_row(i):
    amount = round(rng.uniform(-5000, 20000), 2)
    return [
        "2024-%02d-%02d" % (1 + i % 12, 1 + i % 28),
        "Invoice payment %d" % i,
        rng.choice(NAMES),
        rng.choice(CATEGORIES),
        repr(amount),
        repr(round(amount / 11, 2)),
        "INV-%06d" % i,
        rng.choice(["paid", "unpaid", "overdue"]),
        str(rng.randint(1, 500)),
        "" if i % 3 else "follow up, call back",
    ]


# CSV of about 50 MB
with open(os.path.join(out, "large.csv"), "w", newline="") as f:
    f.write(",".join(HEADERS) + "\r\n")
    i = 0
    while f.tell() < 50 * 1000 * 1000:
        f.write(",".join(csv_field(x) for x in make_row(i)) + "\r\n")
        i += 1
csv_size = os.path.getsize(os.path.join(out, "large.csv"))

# xlsx of 200,000 x 10
strings, index = [], {}


def sst(text):
    if text not in index:
        index[text] = len(strings)
        strings.append(text)
    return index[text]


def esc(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def col(n):
    s = ""
    n += 1
    while n:
        n, r = divmod(n - 1, 26)
        s = chr(65 + r) + s
    return s


sheet = io.StringIO()
table_text = 0
sheet.write('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><dimension ref="A1:J200001"/><sheetData>')
rows = [HEADERS] + [make_row(i) for i in range(200000)]
for r, values in enumerate(rows, start=1):
    sheet.write('<row r="%d">' % r)
    table_text += len(",".join(csv_field(v) for v in values).encode()) + 2
    for c, v in enumerate(values):
        ref = "%s%d" % (col(c), r)
        numeric = r > 1 and c in (4, 5, 8)
        if numeric:
            sheet.write('<c r="%s"><v>%s</v></c>' % (ref, v))
        elif v == "":
            continue
        else:
            sheet.write('<c r="%s" t="s"><v>%d</v></c>' % (ref, sst(v)))
    sheet.write("</row>")
sheet.write("</sheetData></worksheet>")

REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
with zipfile.ZipFile(os.path.join(out, "large.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml", '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
    z.writestr("_rels/.rels", '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="%sofficeDocument" Target="xl/workbook.xml"/></Relationships>' % REL)
    z.writestr("xl/workbook.xml", '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Ledger" sheetId="1" r:id="rId1"/></sheets></workbook>')
    z.writestr("xl/_rels/workbook.xml.rels", '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="%sworksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="%ssharedStrings" Target="sharedStrings.xml"/></Relationships>' % (REL, REL))
    z.writestr("xl/sharedStrings.xml", '<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="%d" uniqueCount="%d">%s</sst>' % (
        len(strings), len(strings), "".join("<si><t>%s</t></si>" % esc(s) for s in strings)))
    z.writestr("xl/worksheets/sheet1.xml", sheet.getvalue())

with open(os.path.join(out, "sizes.txt"), "w") as f:
    f.write("csv_table_text %d\nxlsx_table_text %d\nxlsx_cells %d\n" % (csv_size, table_text, 10 * 200001))
