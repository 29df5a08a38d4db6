#!/usr/bin/env python3
"""Opens and saves books as the editor does and prints a digest of every
entry of each saved .epub, so that two builds can be compared: a change that
only makes the program faster must leave the saved bytes as they were.

    bench/saved_entries.py BENCH [book.epub ...] > digests.txt
    diff before.txt after.txt

BENCH is the built epub_roundtrip_bench. Without books, those of
../shared/corpus and tests/data are used, and the bench's own synthetic and
pandoc-shaped books too. The date that a save writes into the package
document (today's modification date) is masked before the digest; the zip's
own entry times are not part of the entry bytes.
"""
import hashlib
import os
import re
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

MODIFICATION_PATTERNS = [
    # EPUB 2: <dc:date opf:event="modification">2026-12-15</dc:date>
    re.compile(rb'(<dc:date[^>]*opf:event="modification"[^>]*>)[^<]*(</dc:date>)'),
    # EPUB 3: <meta property="dcterms:modified">2026-12-15T10:00:00Z</meta>
    re.compile(rb'(<meta[^>]*property="dcterms:modified"[^>]*>)[^<]*(</meta>)'),
]


def masked(name, data):
    if name.endswith('.opf'):
        for pattern in MODIFICATION_PATTERNS:
            data = pattern.sub(rb'\1DATE\2', data)
    return data


def default_books():
    books = []
    for folder in (os.path.join(ROOT, '..', 'shared', 'corpus'), os.path.join(ROOT, 'tests', 'data')):
        folder = os.path.normpath(folder)
        if os.path.isdir(folder):
            books += sorted(os.path.join(folder, name) for name in os.listdir(folder) if name.endswith('.epub'))
    return books


def run_bench(bench, keep, arguments):
    result = subprocess.run([bench, '--keep', keep] + arguments, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if result.returncode != 0:
        sys.stderr.write(result.stdout.decode('utf-8', 'replace'))
        sys.exit('the bench failed: ' + ' '.join(arguments))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bench = os.path.abspath(sys.argv[1])
    books = [os.path.abspath(path) for path in sys.argv[2:]]
    with tempfile.TemporaryDirectory() as keep:
        if books:
            run_bench(bench, keep, books)
        else:
            run_bench(bench, keep, default_books())
            run_bench(bench, keep, ['--chapters', '120', '--images', '12'])
            run_bench(bench, keep, ['--pandoc', '--chapters', '120'])
        for saved in sorted(os.listdir(keep)):
            with zipfile.ZipFile(os.path.join(keep, saved)) as archive:
                for info in archive.infolist():
                    data = masked(info.filename, archive.read(info))
                    print('%s %s %s %d %s' % (saved, info.filename, info.compress_type, len(data),
                                              hashlib.sha256(data).hexdigest()))


if __name__ == '__main__':
    main()
