"""The page's gallery as index.html lists it, and its thumbnails held to
kalmeron-render's pictures for their links' numbers."""
import os
import re
import subprocess
import urllib.parse


def galleryViews(html):
    """The gallery's views, in the page's order: (the link's five texts, the thumbnail's address)."""
    nav = re.search(r'<nav id="gallery".*?</nav>', html, re.S)
    if not nav:
        return []
    return [(urllib.parse.unquote(link).split(','), src)
            for link, src in re.findall(r'<a href="#([^"]*)"[^>]*>\s*<img src="([^"]*)"', nav.group(0))]


def rgbOf(path):
    return subprocess.run(['convert', path, '-depth', '8', 'rgb:-'], check=True, capture_output=True).stdout


def thumbnailFaults(views, thumbnailPath, render, work):
    """What is wrong with each view: a link that is no five numbers, or a
    thumbnail whose pixels are not kalmeron-render's for them.
    `thumbnailPath(src)` is where the thumbnail of an address is."""
    faults = []
    for texts, src in views:
        if len(texts) != 5:
            faults.append(f'{src}: its link {texts} is no five numbers')
            continue
        expected = os.path.join(work, 'galleryExpected.png')
        subprocess.run([render, '-q', '-o', expected, '--', *texts], check=True, capture_output=True)
        got, wanted = rgbOf(thumbnailPath(src)), rgbOf(expected)
        if got != wanted:
            differing = (sum(1 for i in range(0, len(got), 3) if got[i:i + 3] != wanted[i:i + 3])
                         if len(got) == len(wanted) else f'sizes {len(got)} and {len(wanted)} of')
            faults.append(f'{src} differs from kalmeron-render\'s picture for {",".join(texts)} in {differing} pixels')
    return faults
