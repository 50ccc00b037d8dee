#!/usr/bin/env python3
"""The pictures of the built manual: each one a page shows exists and opens (a PNG that
decodes, an SVG that parses), and each one drawn is shown on some page.

    check_pictures.py SITE_DIR
"""
import html.parser
import pathlib
import sys
import xml.etree.ElementTree as ElementTree

import matplotlib.image


class Images(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.sources = []

    def handle_starttag(self, tag, attrs):
        if tag == "img":
            self.sources.append(dict(attrs).get("src", ""))


def opens(path):
    if path.suffix == ".svg":
        root = ElementTree.parse(path).getroot()
        return root.tag == "{http://www.w3.org/2000/svg}svg"
    image = matplotlib.image.imread(path)
    return image.shape[0] > 0 and image.shape[1] > 0


def main():
    site = pathlib.Path(sys.argv[1])
    problems = []
    shown = set()
    for page in site.rglob("*.html"):
        images = Images()
        images.feed(page.read_text())
        for source in images.sources:
            if "://" in source:
                continue
            picture = (page.parent / source).resolve()
            shown.add(picture)
            if not picture.is_file():
                problems.append(f"{page.relative_to(site)} shows {source}, which is missing")
            elif not opens(picture):
                problems.append(f"{page.relative_to(site)} shows {source}, which does not open")
    for picture in sorted((site / "pictures").glob("*")):
        if picture.resolve() not in shown:
            problems.append(f"pictures/{picture.name} is drawn but no page shows it")
    for problem in problems:
        print("check_pictures:", problem)
    print(f"check_pictures: {len(shown)} pictures shown, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
