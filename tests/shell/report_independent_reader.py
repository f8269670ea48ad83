#!/usr/bin/python3
# Reads the four report formats with readers that share nothing with the
# program: the XML report with ElementTree, the HTML report with html.parser
# (checking that every cell sits in a row of a table and every element is
# closed), the CSV and tab-separated reports with the csv module. Prints the
# rows it found as JSON: for each format a list of sections, each a heading
# and its rows.
import csv
import html.parser
import json
import sys
import urllib.parse
import xml.etree.ElementTree as ET


def read_xml(path):
    root = ET.parse(path).getroot()
    sections = []
    for section in root:
        rows = []
        for f in section:
            rows.append({
                "number": f.get("number"),
                "count": f.get("count"),
                "message": f.get("message"),
                "name": f.get("name"),
                "terms": [[t.get("count"), t.text or ""] for t in f],
            })
        sections.append({"heading": section.tag, "rows": rows})
    return sections


class ReportParser(html.parser.HTMLParser):
    VOID = {"meta", "link", "br"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.sections = []
        self.heading = None
        self.cell = None
        self.row = None
        self.errors = []
        self.links = []

    def handle_starttag(self, tag, attrs):
        parent = self.stack[-1] if self.stack else None
        allowed = {"tr": {"table", "tbody"}, "td": {"tr"}, "th": {"tr"}, "table": {"body"}, "a": {"td", "th"}}
        if tag in allowed and parent not in allowed[tag]:
            self.errors.append("<%s> inside <%s>" % (tag, parent))
        if tag == "link":
            self.errors.append("the report links an outside resource")
        if tag not in self.VOID:
            self.stack.append(tag)
        if tag == "h2":
            self.heading = ""
        elif tag == "table":
            self.sections.append({"heading": self.heading, "rows": []})
        elif tag == "tr":
            self.row = []
        elif tag in ("td", "th"):
            self.cell = ""
        elif tag == "a":
            url = urllib.parse.urlsplit(dict(attrs).get("href", ""))
            self.links.append(urllib.parse.unquote(url.path) if url.scheme == "file" else urllib.parse.urlunsplit(url))

    def handle_endtag(self, tag):
        if not self.stack or self.stack[-1] != tag:
            self.errors.append("</%s> closes <%s>" % (tag, self.stack[-1] if self.stack else None))
            return
        self.stack.pop()
        if tag in ("td", "th"):
            self.row.append(self.cell)
            self.cell = None
        elif tag == "tr":
            self.sections[-1]["rows"].append(self.row)

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data
        elif self.stack and self.stack[-1] == "h2":
            self.heading += data

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)


def read_html(path):
    parser = ReportParser()
    with open(path, encoding="utf-8", newline="") as f:
        parser.feed(f.read())
    parser.close()
    if parser.stack:
        parser.errors.append("unclosed: %s" % parser.stack)
    return {"sections": parser.sections, "links": parser.links, "errors": parser.errors}


def read_delimited(path, delimiter):
    with open(path, encoding="utf-8", newline="") as f:
        return [row for row in csv.reader(f, delimiter=delimiter, strict=True)]


folder = sys.argv[1]
print(json.dumps({
    "xml": read_xml(folder + "/r.xml"),
    "html": read_html(folder + "/r.htm"),
    "csv": read_delimited(folder + "/r.csv", ","),
    "tab": read_delimited(folder + "/r.tab", "\t"),
}))
