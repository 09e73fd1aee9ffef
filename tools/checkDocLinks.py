#!/usr/bin/env python3
"""Every relative link of the project's Markdown pages resolves: the file or
folder exists, and an anchor names a heading of the page it points to (as
GitHub makes anchors of headings). Links to web addresses are left alone.

    tools/checkDocLinks.py [PAGE.md...]   (default: README.md, docs/*.md and
                                           every README.md below the top)
Prints each broken link and exits 1 if there is one.
"""
import glob
import os
import re
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LINK = re.compile(r'!?\[[^\]]*\]\(([^)\s]+)\)')


def anchorsOf(page):
    """The anchors of a page's headings, with GitHub's -1, -2 for repeats."""
    anchors, seen = set(), {}
    inFence = False
    for line in open(page, encoding='utf-8'):
        if line.startswith('```'):
            inFence = not inFence
        if inFence or not re.match(r'#{1,6} ', line):
            continue
        text = line.lstrip('#').strip()
        text = re.sub(r'[`*_]', '', text)
        slug = re.sub(r'[^\w\- ]', '', text.lower()).replace(' ', '-')
        n = seen.get(slug, 0)
        seen[slug] = n + 1
        anchors.add(slug if n == 0 else f'{slug}-{n}')
    return anchors


def linksOf(page):
    inFence = False
    for number, line in enumerate(open(page, encoding='utf-8'), 1):
        if line.startswith('```'):
            inFence = not inFence
        if inFence:
            continue
        for target in LINK.findall(re.sub(r'`[^`]*`', '', line)):
            yield number, target


def broken(page):
    for number, target in linksOf(page):
        if re.match(r'[a-z]+:', target):
            continue
        path, _, anchor = target.partition('#')
        where = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
        if not os.path.exists(where):
            yield f'{os.path.relpath(page, TOP)}:{number}: {target}: no such file'
        elif anchor and (not where.endswith('.md') or anchor not in anchorsOf(where)):
            yield f'{os.path.relpath(page, TOP)}:{number}: {target}: no such heading'


def main(pages):
    if not pages:
        pages = [os.path.join(TOP, 'README.md')] + sorted(glob.glob(os.path.join(TOP, 'docs', '*.md')))
        for folder in ('renderer', 'console', 'platform', 'explore', 'app', 'tests', 'bench', 'tools'):
            pages += sorted(glob.glob(os.path.join(TOP, folder, '**', 'README.md'), recursive=True))
    failures = [f for page in pages for f in broken(os.path.abspath(page))]
    for failure in failures:
        print(failure)
    checked = sum(1 for page in pages for _ in linksOf(os.path.abspath(page)))
    print(f'{checked} links in {len(pages)} pages, {len(failures)} broken', file=sys.stderr)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
