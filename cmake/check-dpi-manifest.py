#!/usr/bin/env python3
"""Static check of a built program's manifest: it declares DPI awareness.

    check-dpi-manifest.py <program.exe>

Reads the manifest that the loader reads (resource type RT_MANIFEST, id 1) out of the PE
image, parses it as XML (a manifest that is not well-formed keeps the program from starting on
Windows: "side-by-side configuration is incorrect"), and requires, under
application/windowsSettings:
  - dpiAwareness (2016 namespace), first value PerMonitorV2: Windows 10 1703 and later draw the
    program at each monitor's DPI and lay its dialogs out anew when it moves between them;
  - dpiAware (2005 namespace) true: earlier systems, which know no dpiAwareness, draw it at the
    session's DPI instead of stretching a 96-DPI picture of it.
Wine runs every program per-monitor aware whatever its manifest says, so the tests under Wine
cannot see a missing declaration; this check can.
"""
import struct
import sys
import xml.etree.ElementTree as ElementTree

RT_MANIFEST = 24
PROCESS_MANIFEST_ID = 1
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
NS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
NS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"


class Image:
    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE image")
        sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        directories = optional + (96 if magic == 0x10B else 112)
        self.resources = struct.unpack_from("<I", data, directories + 2 * 8)[0]
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            size, address, raw_size, raw_offset = struct.unpack_from("<4I", data,
                                                                     table + 40 * i + 8)
            self.sections.append((address, max(size, raw_size), raw_offset))

    def offset(self, rva):
        for address, size, raw_offset in self.sections:
            if address <= rva < address + size:
                return rva - address + raw_offset
        raise ValueError("address %#x is in no section" % rva)

    def entries(self, directory_rva):
        """(id, rva, is_directory) of a resource directory's entries."""
        at = self.offset(directory_rva)
        named, numbered = struct.unpack_from("<12xHH", self.data, at)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", self.data, at + 16 + 8 * i)
            yield (None if name & 0x80000000 else name, self.resources + (target & 0x7FFFFFFF),
                   bool(target & 0x80000000))

    def resource(self, type_id, name_id):
        for type_, types, _ in self.entries(self.resources):
            if type_ != type_id:
                continue
            for name, names, _ in self.entries(types):
                if name != name_id:
                    continue
                for _, entry, is_directory in self.entries(names):
                    if not is_directory:
                        rva, size = struct.unpack_from("<II", self.data, self.offset(entry))
                        start = self.offset(rva)
                        return self.data[start:start + size]
        return None


def main():
    path = sys.argv[1]
    with open(path, "rb") as image_file:
        manifest = Image(image_file.read()).resource(RT_MANIFEST, PROCESS_MANIFEST_ID)
    if manifest is None:
        sys.exit("error: %s: no manifest (RT_MANIFEST 1)" % path)
    try:
        root = ElementTree.fromstring(manifest)
    except ElementTree.ParseError as error:
        sys.exit("error: %s: the manifest is not well-formed XML: %s" % (path, error))
    settings = "{%s}application/{%s}windowsSettings/" % (ASM_V3, ASM_V3)
    aware = root.find(settings + "{%s}dpiAware" % NS_2005)
    awareness = root.find(settings + "{%s}dpiAwareness" % NS_2016)
    problems = []
    if awareness is None or not awareness.text:
        problems.append("no dpiAwareness element (2016 namespace)")
    elif awareness.text.split(",")[0].strip().lower() != "permonitorv2":
        problems.append("dpiAwareness does not name PerMonitorV2 first: %r" % awareness.text)
    if aware is None or (aware.text or "").strip().lower() != "true":
        problems.append("no dpiAware element (2005 namespace) saying true")
    for problem in problems:
        print("error: %s: %s" % (path, problem), file=sys.stderr)
    if problems:
        sys.exit(1)
    print("%s: per-monitor v2 DPI aware (%s), dpiAware %s" % (path, awareness.text.strip(),
                                                             aware.text.strip()))


if __name__ == "__main__":
    main()
