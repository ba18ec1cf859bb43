#!/usr/bin/env python3
"""The shared library's exported symbols against the functions the installed headers declare.

    public_symbols.py NM LIBRARY HEADER...   fails on a function exported and not declared,
                                             declared and not exported, or exported twice,
                                             and on any exported data
    public_symbols.py --cases                the header reader and the comparison on fixtures

The headers are read as text, with or without their export marks, so a declaration that lost
its mark shows up as declared and not exported.
"""
import re
import subprocess
import sys

# What the linker defines in every shared library; not the library's own.
LINKER_SYMBOLS = {"_init", "_fini", "_edata", "_end", "__bss_start", "__bss_start__", "__bss_end__",
                  "_bss_end__", "__end__"}
FUNCTION_TYPES = set("TWi")
HEAD_WORDS = ("using", "typedef", "constexpr", "struct", "class", "enum", "union", "namespace",
              "template", "static_assert", "static", "inline")


def strip_comments_and_directives(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r"\\\n", " ", text)
    return "\n".join(line for line in text.split("\n") if not line.lstrip().startswith("#"))


def declared_functions(text):
    """Names of the functions declared at file level (not in a record, not defined inline)."""
    text = strip_comments_and_directives(text)
    names = []
    statement = ""
    depth = 0
    for ch in text:
        if depth > 0:
            depth += {"{": 1, "}": -1}.get(ch, 0)
            if depth == 0:
                statement = ""  # a record's or an inline function's body ends its statement
            continue
        if ch == "{":
            depth = 1
            continue
        if ch == ";":
            name = function_name(statement)
            if name is not None:
                names.append(name)
            statement = ""
            continue
        statement += ch
    return names


def function_name(statement):
    words = statement.split()
    if not words or words[0] in HEAD_WORDS:
        return None
    # The first identifier followed by "(" names the function; "(*" would be a pointer.
    for match in re.finditer(r"([A-Za-z_]\w*)\s*\(", statement):
        if match.group(1) in ("__attribute__", "decltype"):
            continue
        return match.group(1)
    return None


def exported_symbols(nm_lines):
    """(function names, data names) of nm -D --defined-only -C lines."""
    functions, data = [], []
    for line in nm_lines:
        parts = line.split(None, 2)
        if len(parts) < 3:
            continue
        kind, name = parts[1], parts[2].strip()
        if name in LINKER_SYMBOLS or kind == "A":
            continue
        short = name.split("(", 1)[0]
        (functions if kind in FUNCTION_TYPES else data).append(short if kind in FUNCTION_TYPES else name)
    return functions, data


def compare(functions, data, declared):
    problems = []
    for name in sorted(set(functions) - set(declared)):
        problems.append("exported, not declared in the headers: " + name)
    for name in sorted(set(declared) - set(functions)):
        problems.append("declared in the headers, not exported: " + name)
    for name in sorted({n for n in functions if functions.count(n) > 1}):
        problems.append("exported more than once: " + name)
    for name in sorted({n for n in declared if declared.count(n) > 1}):
        problems.append("declared more than once: " + name)
    for name in sorted(data):
        problems.append("data exported: " + name)
    return problems


HEADER_FIXTURE = """
#pragma once
#include <x.h>
#define MARK_API __attribute__((visibility("default")))
/// Opens it (really, with "quotes" and (parentheses)).
MARK_API void Thing_Open(int (*callback)(void *), const char *name);
SDL_Surface *Thing_Surface(int slot);
struct Ops {
    void (*poll)(void *context);
    int (*update)(void *context, int step);
};
using Step = int (*)(void *data, int count);
constexpr int THING_MAX = sizeof(int) * 2;
inline int Thing_Twice(int x) { return 2 * x; }
struct Forward;
MARK_API int
Thing_Close(Ops *ops);
"""

NM_FIXTURE = """\
0000000000001000 T _init
0000000000004010 B __bss_start
0000000000001200 T Thing_Open(int (*)(void*), char const*)
0000000000001300 T Thing_Surface(int)
0000000000001400 T Thing_Close(Ops*)
"""


def run_cases():
    failures = []

    def expect(what, got, want):
        if got != want:
            failures.append("%s: got %r, want %r" % (what, got, want))

    declared = declared_functions(HEADER_FIXTURE)
    expect("declared", declared, ["Thing_Open", "Thing_Surface", "Thing_Close"])
    functions, data = exported_symbols(NM_FIXTURE.splitlines())
    expect("exported", (functions, data), (["Thing_Open", "Thing_Surface", "Thing_Close"], []))
    expect("matching sides", compare(functions, data, declared), [])

    extra = NM_FIXTURE + "0000000000001500 T Thing_Internal(int)\n0000000000004020 D thingTable\n"
    expect("library's extras", compare(*exported_symbols(extra.splitlines()), declared),
           ["exported, not declared in the headers: Thing_Internal", "data exported: thingTable"])
    hidden = NM_FIXTURE.replace("0000000000001300 T Thing_Surface(int)\n", "")
    expect("headers' extra", compare(*exported_symbols(hidden.splitlines()), declared),
           ["declared in the headers, not exported: Thing_Surface"])
    twice = NM_FIXTURE + "0000000000001600 T Thing_Close(int)\n"
    expect("overload", compare(*exported_symbols(twice.splitlines()), declared),
           ["exported more than once: Thing_Close"])
    for failure in failures:
        print(failure)
    return 1 if failures else 0


def main(argv):
    if argv[1:] == ["--cases"]:
        return run_cases()
    if len(argv) < 4:
        print(__doc__)
        return 2
    nm, library, headers = argv[1], argv[2], argv[3:]
    result = subprocess.run([nm, "-D", "--defined-only", "-C", library], stdout=subprocess.PIPE,
                            universal_newlines=True, check=True)
    functions, data = exported_symbols(result.stdout.splitlines())
    declared = []
    for header in headers:
        with open(header) as f:
            declared += declared_functions(f.read())
    problems = compare(functions, data, declared)
    for problem in problems:
        print(problem)
    print("%d functions exported, %d declared, %d problems" % (len(functions), len(declared), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
