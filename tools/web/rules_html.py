#!/usr/bin/python3
"""The rules page as HTML, from the very text the page's picture is drawn
from (SCREENS in tools/assets/help.py, read without drawing).

    rules_html.py          prints the <section> the site's index.html holds
"""
import ast
import html
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..", "assets", "help.py")

# What differs in a browser, said after the keys of the picture's text.
BROWSER = ("In the browser: the ? button shows the game's rules page as F1 does, and "
           "Rules as text shows this text; Escape ends the game only "
           "when pressed twice, and only leaves fullscreen where the page is fullscreen; "
           "on a phone the Take back / Menu button is the right button.")


def read_text(path=SOURCE):
    """SCREENS as help.py defines it."""
    tree = ast.parse(open(path, encoding="utf-8").read(), path)
    found = {}
    for node in tree.body:
        if isinstance(node, ast.Assign) and len(node.targets) == 1 and isinstance(node.targets[0], ast.Name):
            name = node.targets[0].id
            if name == "SCREENS":
                found[name] = ast.literal_eval(node.value)
    if "SCREENS" not in found:
        sys.exit(f"rules_html.py: no SCREENS in {path}")
    return found["SCREENS"]


def section(screens):
    out = ['<section id="rules" hidden role="dialog" aria-modal="true" aria-labelledby="rules-title">',
           '<div class="panel" tabindex="-1">',
           '<h1 id="rules-title">How to play</h1>']
    listing = False
    for items in screens:
        for kind, text in items:
            if kind == "p":
                if not listing:
                    out.append("<ul>")
                    listing = True
                out.append(f"<li>{html.escape(text)}</li>")
                continue
            if listing:
                out.append("</ul>")
                listing = False
            if kind == "h":
                out.append(f"<h2>{html.escape(text.capitalize())}</h2>")
    if listing:
        out.append("</ul>")
    out.append(f'<p class="browser">{html.escape(BROWSER)}</p>')
    out.append('<p class="foot"><button id="rules-close">Back to the game</button> '
               '<span>F1 or Escape: back to the game</span></p>')
    out.append("</div>")
    out.append("</section>")
    return "\n".join(out)


def main():
    screens = read_text()
    print(section(screens))


if __name__ == "__main__":
    main()
