#!/usr/bin/python3
"""Reads the VBA project of a Word package without the program's own code.

The compound file is opened with olefile; the dir stream and the module
sources are decompressed by the MS-OVBA decompression written out below.
Prints JSON: the code page, each module's source by stream name (as the
dir stream lists them), the SHA-256 of every stream, and _VBA_PROJECT in hex.
"""
import hashlib
import json
import struct
import sys
import zipfile

import olefile


def decompress(data):
    if not data or data[0] != 1:
        raise ValueError("no compressed container")
    out = bytearray()
    pos = 1
    while pos < len(data):
        header = struct.unpack_from("<H", data, pos)[0]
        chunk_end = min(pos + (header & 0x0FFF) + 3, len(data))
        compressed = (header >> 15) & 1
        pos += 2
        start = len(out)
        if not compressed:
            out += data[pos:pos + 4096]
            pos += 4096
            continue
        while pos < chunk_end:
            flags = data[pos]
            pos += 1
            for bit in range(8):
                if pos >= chunk_end:
                    break
                if not flags & (1 << bit):
                    out.append(data[pos])
                    pos += 1
                    continue
                token = struct.unpack_from("<H", data, pos)[0]
                pos += 2
                difference = len(out) - start
                bit_count = max((difference - 1).bit_length(), 4)
                length_mask = 0xFFFF >> bit_count
                length = (token & length_mask) + 3
                offset = (token >> (16 - bit_count)) + 1
                source = len(out) - offset
                if source < start:
                    raise ValueError("copy token before its chunk")
                for i in range(length):
                    out.append(out[source + i])
    return bytes(out)


def modules(dir_stream):
    """(code page, [(stream name, text offset)]) from the decompressed dir stream."""
    code_page = 1252
    found = []
    stream = None
    offset = None
    pos = 0
    while pos + 6 <= len(dir_stream):
        ident, size = struct.unpack_from("<HI", dir_stream, pos)
        pos += 6
        if ident == 0x0009:  # PROJECTVERSION: its size field does not count the minor version
            size = 6
        body = dir_stream[pos:pos + size]
        pos += size
        if ident == 0x0003:
            code_page = struct.unpack_from("<H", body)[0]
        elif ident == 0x001A:
            stream = body
        elif ident == 0x0031:
            offset = struct.unpack_from("<I", body)[0]
        elif ident == 0x002B:
            found.append((stream, offset))
            stream = offset = None
    return code_page, found


def main(path):
    with zipfile.ZipFile(path) as package:
        project = package.read("word/vbaProject.bin")
        signatures = [n for n in package.namelist() if "vbaProjectSignature" in n]
    ole = olefile.OleFileIO(project)
    storages = ole.listdir(streams=True, storages=False)
    prefix = None
    for entry in storages:
        if entry[-1].lower() == "dir" and len(entry) >= 2 and entry[-2].upper() == "VBA":
            prefix = entry[:-1]
    code_page, listed = modules(decompress(ole.openstream(prefix + ["dir"]).read()))
    encoding = "cp%d" % code_page
    sources = {}
    for stream, offset in listed:
        name = stream.decode(encoding)
        data = ole.openstream(prefix + [name]).read()
        sources[name] = decompress(data[offset:]).decode(encoding)
    hashes = {"/".join(entry): hashlib.sha256(ole.openstream(entry).read()).hexdigest() for entry in storages}
    result = {
        "codePage": code_page,
        "modules": sources,
        "streams": hashes,
        "vbaProject": ole.openstream(prefix + ["_VBA_PROJECT"]).read().hex(),
        "signatureParts": signatures,
    }
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1])
