# Independent readers of a package with a password to open, for the tests.
#
#   encrypted_reader.py msoffcrypto FILE PASSWORD
#       Decrypts with Debian's python3-msoffcrypto-tool (integrity checked
#       where the file has the check) and prints the text of every w:t of
#       word/document.xml, one paragraph a line.
#   encrypted_reader.py libreoffice FILE PASSWORD
#       Opens the file in headless LibreOffice with the password through its
#       UNO bridge (python3-uno) and prints the document's text.
#
# The password is read from the environment variable READER_PASSWORD when
# the argument is "-", so that it stays off the command line.
# Exit status 3 when the reader refuses the password, 1 on other failures.

import io
import os
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET
import zipfile

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"


def with_msoffcrypto(path, password):
    import msoffcrypto
    from msoffcrypto.exceptions import InvalidKeyError
    with open(path, "rb") as stream:
        office = msoffcrypto.OfficeFile(stream)
        try:
            office.load_key(password=password, verify_password=True)
        except InvalidKeyError:
            sys.exit(3)
        out = io.BytesIO()
        if office.type == "agile":
            office.decrypt(out, verify_integrity=True)
        else:
            office.decrypt(out)
    with zipfile.ZipFile(out) as package:
        if package.testzip() is not None:
            sys.exit(1)
        root = ET.fromstring(package.read("word/document.xml"))
    lines = []
    for paragraph in root.iter(W + "p"):
        lines.append("".join(t.text or "" for t in paragraph.iter(W + "t")))
    print(office.type)
    print("\n".join(lines))


def with_libreoffice(path, password):
    import uno
    from com.sun.star.beans import PropertyValue

    def prop(name, value):
        p = PropertyValue()
        p.Name = name
        p.Value = value
        return p

    profile = tempfile.mkdtemp()
    pipe = "scribane_reader_%d" % os.getpid()
    office = subprocess.Popen(["soffice", "--headless", "--invisible", "--norestore",
                               "-env:UserInstallation=" + uno.systemPathToFileUrl(profile),
                               "--accept=pipe,name=%s;urp;" % pipe],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        context = None
        for _ in range(240):
            try:
                context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except Exception:
                time.sleep(0.25)
        if context is None:
            sys.exit(1)
        desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
        document = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(path)), "_blank", 0,
                                                (prop("Hidden", True), prop("Password", password)))
        if document is None:
            sys.exit(3)
        print(document.getText().getString().replace("\r\n", "\n"))
        document.close(True)
        try:
            desktop.terminate()
        except Exception:
            pass
    finally:
        try:
            office.wait(timeout=60)
        except subprocess.TimeoutExpired:
            office.kill()


def main():
    reader, path, password = sys.argv[1:4]
    if password == "-":
        password = os.environ.get("READER_PASSWORD", "")
    if reader == "msoffcrypto":
        with_msoffcrypto(path, password)
    elif reader == "libreoffice":
        with_libreoffice(path, password)
    else:
        sys.exit(2)


if __name__ == "__main__":
    main()
