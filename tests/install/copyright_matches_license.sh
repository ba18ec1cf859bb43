#!/usr/bin/env bash
# The copyright file each package installs carries LICENSE unaltered: its Copyright field is
# LICENSE's first line, and its License paragraph, read back as Debian's copyright format
# defines it (one leading space off each line, " ." a blank line), is the rest of LICENSE,
# character for character (the zlib licence forbids altering its notice).
#   copyright_matches_license.sh BUILD_DIR LICENSE
set -euo pipefail
build=$1 license=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for component in runtime dev; do
  DESTDIR=$work/$component cmake --install "$build" --prefix /usr --component "$component" >/dev/null
done
mapfile -t files < <(find "$work" -path '*/share/doc/*/copyright' | sort)
[ "${#files[@]}" = 2 ] || { echo "FAIL: expected a copyright file in each package, found: ${files[*]:-none}"; exit 1; }
python3 - "$license" "${files[@]}" <<'PY'
import sys
license_path, *copyrights = sys.argv[1:]
text = open(license_path, encoding='utf-8').read()
first, rest = text.split('\n', 1)
assert first.startswith('Copyright (C) '), first
want_holder = first[len('Copyright (C) '):]
want_text = rest.strip('\n')
failed = False
for path in copyrights:
    lines = open(path, encoding='utf-8').read().split('\n')
    fields = {l.split(':', 1)[0]: l.split(':', 1)[1].strip() for l in lines if l and not l.startswith(' ') and ':' in l}
    at = lines.index('License: Zlib')
    body = []
    for line in lines[at + 1:]:
        if not line.startswith(' '):
            break
        body.append('' if line == ' .' else line[1:])
    got = '\n'.join(body)
    if fields.get('Copyright') != want_holder:
        print(f"FAIL: {path}: Copyright '{fields.get('Copyright')}', LICENSE says '{want_holder}'")
        failed = True
    if got != want_text:
        import difflib
        print(f"FAIL: {path}: the licence text differs from LICENSE:")
        print('\n'.join(difflib.unified_diff(want_text.split('\n'), body, 'LICENSE', path, lineterm='')))
        failed = True
    else:
        print(f"ok: {path.split('/share/doc/')[1]}: the licence text equals LICENSE ({len(body)} lines)")
sys.exit(1 if failed else 0)
PY
