#!/usr/bin/python3
"""resources_test.py FOLDER ZIP SETUP VERSION

What the Windows files carry, read from the files themselves: orvantis.exe and zarqctl.exe
hold an icon, their version and a manifest (Windows 10 and 11, per-monitor DPI awareness v2,
common controls 6, long paths, run as the invoker); the installer holds its icon and version;
the folder, and so the zip and the installer, hold the licences and the third-party notices,
filled in."""

import pathlib
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

import pefile

folder, zip_path, setup, version = sys.argv[1:5]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def resources(pe):
    return {entry.id: entry for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries}


def version_strings(pe):
    strings = {}
    for info in getattr(pe, "FileInfo", [[]])[0]:
        if info.Key == b"StringFileInfo":
            for table in info.StringTable:
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    return strings


def manifest(pe):
    entry = resources(pe)[pefile.RESOURCE_TYPE["RT_MANIFEST"]]
    data = entry.directory.entries[0].directory.entries[0].data.struct
    return pe.get_data(data.OffsetToData, data.Size)


WINDOWS_10_AND_11 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
NS = {
    "asm1": "urn:schemas-microsoft-com:asm.v1",
    "asm3": "urn:schemas-microsoft-com:asm.v3",
    "compat": "urn:schemas-microsoft-com:compatibility.v1",
    "ws2005": "http://schemas.microsoft.com/SMI/2005/WindowsSettings",
    "ws2016": "http://schemas.microsoft.com/SMI/2016/WindowsSettings",
}

for program, description in (("orvantis", "ORVANTIS: "), ("zarqctl", "zarqctl: ")):
    name = f"{program}.exe"
    pe = pefile.PE(f"{folder}/{name}")
    kinds = resources(pe)
    check(pefile.RESOURCE_TYPE["RT_GROUP_ICON"] in kinds, f"{name}: no icon")
    strings = version_strings(pe)
    for key, value in (("ProductName", "ORVANTIS"), ("FileVersion", version),
                       ("ProductVersion", version), ("OriginalFilename", name),
                       ("CompanyName", "The ORVANTIS developers")):
        check(strings.get(key) == value, f"{name}: version {key} is {strings.get(key)!r}, not {value!r}")
    check(strings.get("FileDescription", "").startswith(description),
          f"{name}: description {strings.get('FileDescription')!r}")
    try:
        root = ElementTree.fromstring(manifest(pe))
    except (KeyError, IndexError, ElementTree.ParseError) as error:
        failures.append(f"{name}: no readable manifest ({error})")
        continue
    os_ids = [e.get("Id") for e in root.findall("compat:compatibility/compat:application/compat:supportedOS", NS)]
    check(os_ids == [WINDOWS_10_AND_11], f"{name}: supportedOS {os_ids}")
    settings = root.find("asm3:application/asm3:windowsSettings", NS)
    check(settings is not None, f"{name}: no windowsSettings")
    if settings is not None:
        def setting(path):
            element = settings.find(path, NS)
            return element.text.strip() if element is not None and element.text else None
        check(setting("ws2016:dpiAwareness") == "PerMonitorV2", f"{name}: dpiAwareness {setting('ws2016:dpiAwareness')!r}")
        check(setting("ws2005:dpiAware") == "true/pm", f"{name}: dpiAware {setting('ws2005:dpiAware')!r}")
        check(setting("ws2016:longPathAware") == "true", f"{name}: longPathAware {setting('ws2016:longPathAware')!r}")
        check(settings.find("ws2016:activeCodePage", NS) is None, f"{name}: sets an active code page")
    controls = [e.attrib for e in root.findall("asm1:dependency/asm1:dependentAssembly/asm1:assemblyIdentity", NS)]
    check(any(c.get("name") == "Microsoft.Windows.Common-Controls" and c.get("version") == "6.0.0.0"
              for c in controls), f"{name}: no common controls 6 ({controls})")
    level = root.find("asm3:trustInfo/asm3:security/asm3:requestedPrivileges/asm3:requestedExecutionLevel", NS)
    check(level is not None and level.get("level") == "asInvoker", f"{name}: not run as the invoker")

pe = pefile.PE(setup)
check(pefile.RESOURCE_TYPE["RT_GROUP_ICON"] in resources(pe), "installer: no icon")
strings = version_strings(pe)
for key, value in (("ProductName", "ORVANTIS"), ("ProductVersion", version),
                   ("CompanyName", "The ORVANTIS developers")):
    check(strings.get(key) == value, f"installer: version {key} is {strings.get(key)!r}, not {value!r}")

# The licences, in the folder and the zip, as Windows text files.
licences = ("LICENSE.txt", "LGPL-3.0.txt", "THIRD-PARTY-NOTICES.txt")
with zipfile.ZipFile(zip_path) as archive:
    names = set(archive.namelist())
top = zip_path.rsplit("/", 1)[-1][:-len(".zip")]
for licence in licences:
    check(f"{top}/{licence}" in names, f"zip: no {licence}")
    with open(f"{folder}/{licence}", "rb") as file:
        text = file.read()
    check(b"\r\n" in text and b"\n" not in text.replace(b"\r\n", b""), f"{licence}: not CRLF lines")
with open(f"{folder}/LICENSE.txt", "rb") as file:
    check(b"GNU GENERAL PUBLIC LICENSE" in file.read(), "LICENSE.txt is not the GPL")
with open(f"{folder}/LGPL-3.0.txt", "rb") as file:
    check(b"GNU LESSER GENERAL PUBLIC LICENSE" in file.read(), "LGPL-3.0.txt is not the LGPL")
with open(f"{folder}/THIRD-PARTY-NOTICES.txt", encoding="ascii") as file:
    notices = file.read()
check("@" + "ORVANTIS_" not in notices and "@PROJECT_" not in notices, "notices: a blank left unfilled")
for needed in ("qt6-base", "LGPL-3.0.txt", "GCC Runtime Library Exception", "winpthreads",
               "CLI11", "nlohmann/json", "https://orvantis.org", f"ORVANTIS {version} for Windows"):
    check(needed in notices, f"notices: nothing of {needed!r}")
# Every DLL shipped, whatever the build brought in, is named with its licence.
for path in pathlib.Path(folder).rglob("*.dll"):
    check(path.name in notices, f"notices: nothing of {path.name}")

for failure in failures:
    print("FAIL:", failure, file=sys.stderr)
if failures:
    sys.exit(1)
print("ok: the manifests, versions, icons and licences are in place")
