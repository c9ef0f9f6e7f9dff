#!/usr/bin/env python3
"""Writes the main window's artwork as SVG: the eight buttons (normal, hot, disabled),
the option images, the window icon and the fallback file icons. Run it after changing a
drawing; the build renders the SVG files it writes."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

PALETTES = {
    "normal":   dict(ink="#2f5f97", paper="#ffffff", edge="#6d8fb8", folder="#e2a93b", folder_edge="#b07f22",
                     plus="#2e9e6a", minus="#c8453b", lock="#2f5f97", glow=None),
    "hot":      dict(ink="#1f6fd0", paper="#ffffff", edge="#3f84d6", folder="#f2bb45", folder_edge="#c48c1e",
                     plus="#1fb777", minus="#e04a3c", lock="#1f6fd0", glow="#dcebfb"),
    "disabled": dict(ink="#9aa1a9", paper="#f3f4f5", edge="#b7bcc2", folder="#c9cdd2", folder_edge="#a9aeb4",
                     plus="#a9aeb4", minus="#a9aeb4", lock="#a9aeb4", glow=None),
}


def svg(size_w, size_h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size_w}" height="{size_h}" '
            f'viewBox="0 0 {size_w} {size_h}">\n{body}</svg>\n')


def glow(p):
    return f'<circle cx="24" cy="24" r="23" fill="{p["glow"]}"/>\n' if p["glow"] else ""


def document(p, x=12, y=6, w=22, h=30):
    fold = 7
    return (f'<path d="M{x} {y} h{w - fold} l{fold} {fold} v{h - fold} h-{w} z" fill="{p["paper"]}" '
            f'stroke="{p["edge"]}" stroke-width="2" stroke-linejoin="round"/>\n'
            f'<path d="M{x + w - fold} {y} v{fold} h{fold}" fill="none" stroke="{p["edge"]}" stroke-width="2" '
            f'stroke-linejoin="round"/>\n')


def lines(p, x, y, n=3, w=12):
    return "".join(f'<rect x="{x}" y="{y + 5 * i}" width="{w - 3 * (i % 2)}" height="2" rx="1" fill="{p["edge"]}"/>\n'
                   for i in range(n))


def badge(p, kind, cx=35, cy=35):
    color = p["plus"] if kind == "plus" else p["minus"]
    bar = f'<rect x="{cx - 6}" y="{cy - 1.5}" width="12" height="3" rx="1.5" fill="#ffffff"/>\n'
    if kind == "plus":
        bar += f'<rect x="{cx - 1.5}" y="{cy - 6}" width="3" height="12" rx="1.5" fill="#ffffff"/>\n'
    return f'<circle cx="{cx}" cy="{cy}" r="10" fill="{color}" stroke="#ffffff" stroke-width="2"/>\n' + bar


def folder(p, open_=False, x=5, y=12, w=36, h=26):
    back = (f'<path d="M{x} {y + 3} q0 -3 3 -3 h9 l4 4 h{w - 19} q3 0 3 3 v{h - 4} h-{w} z" '
            f'fill="{p["folder"]}" stroke="{p["folder_edge"]}" stroke-width="2" stroke-linejoin="round"/>\n')
    if open_:
        front = (f'<path d="M{x} {y + h} l6 -15 h{w} l-6 15 z" fill="{p["folder"]}" '
                 f'stroke="{p["folder_edge"]}" stroke-width="2" stroke-linejoin="round"/>\n'
                 f'<path d="M{x + 8} {y + 11} h{w - 6}" stroke="#ffffff" stroke-opacity="0.5" stroke-width="2"/>\n')
        paper = f'<rect x="{x + 6}" y="{y + 2}" width="{w - 14}" height="12" fill="{p["paper"]}" stroke="{p["edge"]}" stroke-width="1.5"/>\n'
        return back + paper + front
    tab = f'<path d="M{x} {y + 9} h{w}" stroke="{p["folder_edge"]}" stroke-width="2"/>\n'
    return back + tab


def lock(p, cx=24, y=20, scale=1.0):
    s = scale
    return (f'<path d="M{cx - 7 * s} {y} v{-5 * s} a{7 * s} {7 * s} 0 0 1 {14 * s} 0 v{5 * s}" fill="none" '
            f'stroke="{p["lock"]}" stroke-width="{3.5 * s}" stroke-linecap="round"/>\n'
            f'<rect x="{cx - 11 * s}" y="{y}" width="{22 * s}" height="{17 * s}" rx="{3 * s}" fill="{p["lock"]}"/>\n'
            f'<circle cx="{cx}" cy="{y + 7 * s}" r="{2.6 * s}" fill="#ffffff"/>\n'
            f'<rect x="{cx - 1.2 * s}" y="{y + 8 * s}" width="{2.4 * s}" height="{5 * s}" rx="{1 * s}" fill="#ffffff"/>\n')


def button_new(p):
    return glow(p) + document(p) + lines(p, 16, 18) + badge(p, "plus")


def button_open(p):
    return glow(p) + folder(p, open_=True, x=5, y=11, w=38, h=27)


def button_add_files(p):
    return (glow(p) + document(p, x=7, y=4, w=20, h=27) + document(p, x=15, y=10, w=20, h=28)
            + lines(p, 19, 22) + badge(p, "plus", 36, 36))


def button_add_folder(p):
    return glow(p) + folder(p, x=4, y=8, w=34, h=26) + badge(p, "plus", 36, 35)


def button_remove(p):
    return glow(p) + document(p) + lines(p, 16, 18) + badge(p, "minus")


def button_create(p):
    return (glow(p) + f'<path d="M24 4 l16 6 v12 c0 11 -7 18 -16 22 c-9 -4 -16 -11 -16 -22 v-12 z" '
            f'fill="{p["paper"]}" stroke="{p["edge"]}" stroke-width="2" stroke-linejoin="round"/>\n'
            + lock(p, 24, 22, 0.75))


def button_help(p):
    return (glow(p) + f'<circle cx="24" cy="24" r="18" fill="{p["ink"]}"/>\n'
            f'<path d="M18 19 a6 6 0 1 1 9 5.2 c-2 1.2 -3 2.3 -3 4.8" fill="none" stroke="#ffffff" '
            f'stroke-width="4" stroke-linecap="round"/>\n<circle cx="24" cy="35" r="2.6" fill="#ffffff"/>\n')


def button_exit(p):
    return (glow(p) + f'<path d="M10 6 h18 v36 h-18 z" fill="{p["paper"]}" stroke="{p["edge"]}" stroke-width="2" '
            f'stroke-linejoin="round"/>\n<path d="M10 6 l10 4 v34 l-10 -2 z" fill="{p["ink"]}"/>\n'
            f'<path d="M26 24 h15 m-6 -6 l6 6 l-6 6" fill="none" stroke="{p["minus"]}" stroke-width="4" '
            f'stroke-linecap="round" stroke-linejoin="round"/>\n')


BUTTONS = {"new": button_new, "open": button_open, "add_files": button_add_files,
           "add_folder": button_add_folder, "remove": button_remove, "create": button_create,
           "help": button_help, "exit": button_exit}

SMALL = {
    "option_on": ('<rect x="1.5" y="1.5" width="13" height="13" rx="3" fill="#2e9e6a" stroke="#237a52"/>\n'
                  '<path d="M4.5 8.3 l2.4 2.4 l4.6 -5" fill="none" stroke="#ffffff" stroke-width="2" '
                  'stroke-linecap="round" stroke-linejoin="round"/>\n'),
    "option_off": '<rect x="1.5" y="1.5" width="13" height="13" rx="3" fill="#ffffff" stroke="#9aa1a9"/>\n',
    "file_generic": ('<path d="M3.5 1.5 h6 l3 3 v10 h-9 z" fill="#ffffff" stroke="#7d8893" stroke-linejoin="round"/>\n'
                     '<path d="M9.5 1.5 v3 h3" fill="none" stroke="#7d8893" stroke-linejoin="round"/>\n'),
    "file_text": ('<path d="M3.5 1.5 h6 l3 3 v10 h-9 z" fill="#ffffff" stroke="#6d8fb8" stroke-linejoin="round"/>\n'
                  '<path d="M9.5 1.5 v3 h3" fill="none" stroke="#6d8fb8" stroke-linejoin="round"/>\n'
                  '<path d="M5.5 7.5 h5 M5.5 9.5 h4 M5.5 11.5 h5" stroke="#2f5f97"/>\n'),
    "file_image": ('<rect x="1.5" y="2.5" width="13" height="11" rx="1.5" fill="#eaf3fb" stroke="#6d8fb8"/>\n'
                   '<path d="M2.5 12.5 l4 -5 l3 3.5 l2 -2 l2.5 3.5 z" fill="#2e9e6a"/>\n'
                   '<circle cx="11" cy="5.5" r="1.5" fill="#e2a93b"/>\n'),
    "file_archive": ('<rect x="2.5" y="2.5" width="11" height="12" rx="1.5" fill="#e2a93b" stroke="#b07f22"/>\n'
                     '<path d="M8 2.5 v2 M8 6 v2 M8 9.5 v2" stroke="#5b4310" stroke-width="1.6"/>\n'),
}


def window_icon():
    p = PALETTES["normal"]
    return ('<rect x="2" y="2" width="44" height="44" rx="10" fill="#2f5f97"/>\n'
            '<path d="M24 7 l14 5 v10 c0 10 -6 16 -14 19 c-8 -3 -14 -9 -14 -19 v-10 z" fill="#ffffff"/>\n'
            + lock(dict(p, lock="#2f5f97"), 24, 21, 0.65))


def main():
    for name, draw in BUTTONS.items():
        for state, palette in PALETTES.items():
            with open(os.path.join(HERE, f"button_{name}_{state}.svg"), "w") as out:
                out.write(svg(48, 48, draw(palette)))
    for name, body in SMALL.items():
        with open(os.path.join(HERE, f"{name}.svg"), "w") as out:
            out.write(svg(16, 16, body))
    with open(os.path.join(HERE, "window_icon.svg"), "w") as out:
        out.write(svg(48, 48, window_icon()))


if __name__ == "__main__":
    main()
