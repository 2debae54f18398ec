#!/usr/bin/env python3
"""Fails when a call of the API is declared in another layer's header than the one that defines it.

  api/win16_kernel.h       the calls platform/kernel defines, and the entry procedure the program
                           provides (WinMain, which the kernel's task start calls)
  api/win16_gdi.h          the calls platform/gdi defines
  api/win16_user.h         the calls platform/user defines
  api/win16.h, win16_base.h  no calls: the one includes the parts, the other holds their words

Every call is declared once; every call the platform defines (as WINAPI) is declared; no other
folder of the platform defines one. Before the tree is checked, the check itself is run on small
made-up trees with one fault each, so that a check that can no longer fail fails too.

Usage: layer_declarations_test.py SOURCE_DIR
"""
import os
import re
import sys
import tempfile

HEADERS = {"api/win16_kernel.h": "kernel", "api/win16_gdi.h": "gdi", "api/win16_user.h": "user"}
NO_CALLS = ["api/win16.h", "api/win16_base.h"]
LAYERS = ("kernel", "gdi", "user")
PROGRAM_ENTRY = {"WinMain": "kernel"}

# A declaration or definition at file scope: "RET WINAPI Name(" (FAR for wsprintf, PASCAL for
# WinMain), never a macro line. What follows the parameters tells the two apart.
CALL = re.compile(r"^(?!\s|#|typedef)[^;{}()\n]*\b(?:WINAPI|FAR|PASCAL)\s+(\w+)\s*\(([^;{}]*?)\)\s*([;{])", re.M)
COMMENT = re.compile(r"/\*.*?\*/|//[^\n]*", re.S)


def calls(text, ending):
    """Names declared (ending ';') or defined (ending '{') at file scope in a C or C++ text."""
    return [m.group(1) for m in CALL.finditer(COMMENT.sub(" ", text)) if m.group(3) == ending]


def read(top, path):
    with open(os.path.join(top, path), encoding="utf-8", errors="replace") as f:
        return f.read()


def sources(top, folder):
    for root, _, files in os.walk(os.path.join(top, folder)):
        for f in sorted(files):
            if f.endswith((".cpp", ".c")):
                yield os.path.relpath(os.path.join(root, f), top)


def problems(top):
    """What breaks the rules in the tree at `top`, one line each."""
    found = []
    declared = {}  # name -> [header, ...]
    for header in list(HEADERS) + NO_CALLS:
        if not os.path.isfile(os.path.join(top, header)):
            found.append(f"{header}: missing")
            continue
        for name in calls(read(top, header), ";"):
            declared.setdefault(name, []).append(header)
    defined = {}  # name -> {folder, ...}
    for folder in ["platform", "src"]:
        for source in sources(top, folder):
            parts = source.split(os.sep)
            where = parts[1] if folder == "platform" and len(parts) > 2 else folder
            for name in calls(read(top, source), "{"):
                defined.setdefault(name, set()).add(where)

    for name in sorted(declared):
        headers = declared[name]
        if len(headers) > 1:
            found.append(f"{name}: declared {len(headers)} times ({', '.join(headers)})")
        for header in headers:
            if header in NO_CALLS:
                found.append(f"{header}: declares {name}; calls belong in a layer's part")
        owners = defined.get(name, set())
        if name in PROGRAM_ENTRY:
            owner = PROGRAM_ENTRY[name]
            if "src" not in owners:
                found.append(f"{name}: the program's entry procedure, but src/ does not define it")
        else:
            layers = sorted(owners & set(LAYERS))
            if len(layers) != 1:
                found.append(f"{name}: defined in {layers or 'no layer'} of platform/, not in exactly one")
                continue
            owner = layers[0]
        for header in headers:
            if header in HEADERS and HEADERS[header] != owner:
                right = next(h for h, layer in HEADERS.items() if layer == owner)
                found.append(f"{name}: declared in {header}, but platform/{owner} defines it: declare it in {right}")
    for name in sorted(defined):
        elsewhere = sorted(defined[name] - set(LAYERS) - {"src"})
        if elsewhere and name in declared:
            found.append(f"{name}: an API call defined in platform/{elsewhere[0]}, which implements none")
        if name not in declared and defined[name] & set(LAYERS):
            found.append(f"{name}: platform/{sorted(defined[name])[0]} defines it as WINAPI, but no API header declares it")
    return found


# Made-up trees: each is the right tree with one change, and the words its fault must be named by.
RIGHT = {
    "api/win16.h": '#include "win16_base.h"\n#include "win16_kernel.h"\n#include "win16_gdi.h"\n#include "win16_user.h"\n',
    "api/win16_base.h": "typedef int BOOL;\n#define WINAPI\n",
    "api/win16_kernel.h": "DWORD WINAPI GetTickCount(void);\nint PASCAL WinMain(HINSTANCE h, HINSTANCE p, LPSTR c, int n);\n",
    "api/win16_gdi.h": "BOOL WINAPI BitBlt(HDC hdcDest, int x, int y, int w, int h,\n                   HDC hdcSrc, int xs, int ys, DWORD rop);\n",
    "api/win16_user.h": "BOOL WINAPI IsWindow(HWND hwnd);\n",
    "platform/kernel/clock.cpp": "DWORD WINAPI GetTickCount(void) {\n    return 0;\n}\n",
    "platform/gdi/blt.cpp": "BOOL WINAPI BitBlt(HDC hdcDest, int x, int y, int w, int h, HDC hdcSrc, int xs, int ys,\n                   DWORD rop) {\n    return 1;\n}\n",
    "platform/user/window.cpp": "// BOOL WINAPI IsWindow(HWND hwnd) { is below }\nBOOL WINAPI IsWindow(HWND hwnd) {\n    return 0;\n}\n",
    "src/startup/main.c": "int PASCAL WinMain(HINSTANCE h, HINSTANCE p, LPSTR c, int n) {\n    return 0;\n}\n",
}
GDI_CALL = RIGHT["api/win16_gdi.h"]
FAULTS = [
    ("a GDI call in USER's header", {"api/win16_gdi.h": "", "api/win16_user.h": RIGHT["api/win16_user.h"] + GDI_CALL},
     "BitBlt: declared in api/win16_user.h, but platform/gdi defines it"),
    ("a kernel call in GDI's header", {"api/win16_kernel.h": "int PASCAL WinMain(HINSTANCE h, HINSTANCE p, LPSTR c, int n);\n",
                                       "api/win16_gdi.h": GDI_CALL + "DWORD WINAPI GetTickCount(void);\n"},
     "GetTickCount: declared in api/win16_gdi.h, but platform/kernel defines it"),
    ("a call in the umbrella header", {"api/win16_user.h": "", "api/win16.h": RIGHT["api/win16.h"] + "BOOL WINAPI IsWindow(HWND hwnd);\n"},
     "api/win16.h: declares IsWindow"),
    ("a call declared twice", {"api/win16_kernel.h": RIGHT["api/win16_kernel.h"] + "BOOL WINAPI IsWindow(HWND hwnd);\n"},
     "IsWindow: declared 2 times"),
    ("a call defined in a display", {"platform/display/blt.cpp": RIGHT["platform/gdi/blt.cpp"], "platform/gdi/blt.cpp": ""},
     "BitBlt: defined in no layer"),
    ("a defined call declared nowhere", {"api/win16_user.h": ""}, "IsWindow: platform/user defines it as WINAPI, but no API header"),
    ("the entry procedure missing", {"src/startup/main.c": ""}, "WinMain: the program's entry procedure, but src/ does not define it"),
]


def check_the_check():
    """Problems of the check itself: a made-up fault it lets through, or a right tree it blames."""
    wrong = []
    for what, change, expected in [("the right tree", {}, None)] + FAULTS:
        with tempfile.TemporaryDirectory() as top:
            for path, text in {**RIGHT, **change}.items():
                os.makedirs(os.path.join(top, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(top, path), "w", encoding="utf-8") as f:
                    f.write(text)
            found = problems(top)
        if expected is None and found:
            wrong.append(f"the check blames {what}: {found}")
        elif expected is not None and not any(expected in p for p in found):
            wrong.append(f"the check lets {what} through (wanted '{expected}', got {found})")
    return wrong


def main():
    top = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
    wrong = check_the_check()
    for w in wrong:
        print(w)
    found = problems(top)
    for p in found:
        print(p)
    if wrong or found:
        print(f"{len(found)} declaration(s) in the wrong place" + (", and the check itself is wrong" if wrong else ""))
        return 1
    print("every call is declared in the header of the layer that defines it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
