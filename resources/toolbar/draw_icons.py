#!/usr/bin/env python3
"""Draws the toolbar pictures: one SVG per picture name of the button
catalogue (app/frames/toolbar_buttons.cpp), on a 16-unit grid that serves
the small (16 px) and the large (32 px) buttons alike. The window kinds
take their icons from these pictures too (app/window_kinds.cpp), and the
program's own icon (../icons/quillon.svg) is drawn here in the same hand.

Each picture is a stack of a few shared shapes (a page, a textbase, a
window, a form, arrows, the box kinds of the designers) and at most one
badge in the lower right corner (add, delete, edit, ...), so that the set
keeps one look. Run it after changing a drawing; the SVG files it writes
are what the build compiles in.
"""
import math
import os

# Every colour is saturated enough that the grey picture Qt draws for a
# disabled button is told from the enabled one at a glance: outlines in a
# dark blue rather than black, text lines and shades in blues rather than
# greys.
INK = "#16335f"
PAPER = "#ffffff"
PALE = "#dbe8f7"
BLUE, LBLUE = "#2a62b8", "#8fbbee"
GREEN, LGREEN = "#3f9a06", "#9ad65a"
RED, LRED = "#d40000", "#f28b8b"
YELLOW, LYELLOW = "#c49a00", "#fcdc3c"
ORANGE = "#f57900"
GRAY, LGRAY = "#3b74c4", "#a9c8ec"
PURPLE = "#7a3f8f"


def rect(x, y, w, h, fill=PAPER, stroke=INK, rx=0, extra=""):
    return (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" fill="{fill}" '
            f'stroke="{stroke}" stroke-width="1" {extra}/>')


def line(x1, y1, x2, y2, stroke=INK, width=1, extra=""):
    return (f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" stroke="{stroke}" '
            f'stroke-width="{width}" stroke-linecap="round" {extra}/>')


def path(d, fill="none", stroke=INK, width=1, extra=""):
    return (f'<path d="{d}" fill="{fill}" stroke="{stroke}" stroke-width="{width}" '
            f'stroke-linejoin="round" stroke-linecap="round" {extra}/>')


def circle(cx, cy, r, fill=PAPER, stroke=INK, width=1):
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}" stroke="{stroke}" stroke-width="{width}"/>'


# --- shapes ----------------------------------------------------------------

def page(x=2.5, y=1.5, w=10, h=13, lines=True, fill=PAPER):
    fold = 3
    d = f"M{x} {y}h{w - fold}l{fold} {fold}v{h - fold}h{-w}z"
    out = [path(d, fill=fill), path(f"M{x + w - fold} {y}v{fold}h{fold}", fill=LGRAY)]
    if lines:
        for i in range(4):
            ly = y + 5 + 2 * i
            if ly < y + h - 1:
                out.append(line(x + 2, ly, x + w - 2, ly, stroke=GRAY))
    return "".join(out)


def textbase(x=2.5, y=2.5, w=11, h=11, fill=LBLUE, stroke=BLUE):
    rx, ry = w / 2, 2
    cx = x + rx
    d = (f"M{x} {y + ry}v{h - 2 * ry}a{rx} {ry} 0 0 0 {w} 0v{-(h - 2 * ry)}")
    return (path(d, fill=fill, stroke=stroke)
            + f'<ellipse cx="{cx}" cy="{y + ry}" rx="{rx}" ry="{ry}" fill="{PALE}" stroke="{stroke}"/>'
            + path(f"M{x} {y + h / 2}a{rx} {ry} 0 0 0 {w} 0", stroke=stroke))


def window(x=1.5, y=2.5, w=13, h=11, title=BLUE):
    return rect(x, y, w, h) + rect(x, y, w, 3, fill=title, stroke=INK)


def form(x=1.5, y=1.5, w=13, h=13):
    out = [rect(x, y, w, h, fill=PALE)]
    for i, fw in enumerate((6, 8, 5)):
        fy = y + 2 + 3.5 * i
        out.append(line(x + 1.5, fy + 1, x + 3.5, fy + 1, stroke=GRAY))
        out.append(rect(x + 4.5, fy, fw, 2, fill=PAPER, stroke=BLUE))
    return "".join(out)


def record(x=2.5, y=3.5, w=11, h=9, fill=PAPER, ink=BLUE):
    out = [rect(x, y, w, h, fill=fill, rx=1)]
    for i in range(3):
        ly = y + 2.5 + 2 * i
        out.append(line(x + 2, ly, x + w - 2 - (i % 2) * 2, ly, stroke=ink))
    return "".join(out)


def records(n=3):
    out = []
    for i in range(n - 1, -1, -1):
        out.append(record(1.5 + i * 1.5, 1.5 + i * 1.5, 10, 8, fill=PAPER if i == 0 else LGRAY))
    return "".join(out)


def folder(open_=True):
    out = [path("M1.5 4.5v9h12v-7h-6l-1.5-2z", fill=LYELLOW, stroke=YELLOW)]
    if open_:
        out.append(path("M1.5 13.5l2-6h12l-2 6z", fill="#fff3a0", stroke=YELLOW))
    return "".join(out)


def magnifier(cx=6.5, cy=6.5, r=4, fill="#e6f0fb"):
    return (line(cx + r * 0.7, cy + r * 0.7, cx + r * 0.7 + 4, cy + r * 0.7 + 4, width=2.5, stroke=INK)
            + circle(cx, cy, r, fill=fill))


def floppy(x=2.5, y=2.5, s=11, body=BLUE):
    return (path(f"M{x} {y}h{s - 2}l2 2v{s - 2}h{-s}z", fill=body, stroke=INK)
            + rect(x + 2, y, s - 5, 4, fill=LGRAY, stroke=INK)
            + rect(x + 2, y + s - 5, s - 4, 5, fill=PAPER, stroke=INK))


def printer():
    return (rect(4.5, 1.5, 7, 5) + rect(1.5, 6.5, 13, 6, fill=LGRAY, rx=1)
            + rect(4.5, 10.5, 7, 4) + circle(12.5, 8.5, 0.6, fill=GREEN, stroke=GREEN))


def arrow(direction, x=8, y=8, size=5, fill=GREEN, bar=False):
    """A filled triangle pointing right, left, up or down, optionally with
    a bar before it (first, last)."""
    s = size
    pts = {"right": [(x - s / 2, y - s), (x + s / 2, y), (x - s / 2, y + s)],
           "left": [(x + s / 2, y - s), (x - s / 2, y), (x + s / 2, y + s)],
           "up": [(x - s, y + s / 2), (x, y - s / 2), (x + s, y + s / 2)],
           "down": [(x - s, y - s / 2), (x, y + s / 2), (x + s, y - s / 2)]}[direction]
    d = "M" + "L".join(f"{px} {py}" for px, py in pts) + "z"
    out = [path(d, fill=fill, stroke=INK)]
    if bar:
        bx = {"left": x - s / 2 - 1.5, "right": x + s / 2 + 1.5}[direction]
        out.append(line(bx, y - s, bx, y + s, width=2))
    return "".join(out)


def curved_arrow(clockwise=True, stroke=BLUE):
    if clockwise:
        return (path("M3.5 9.5a4.5 4.5 0 1 1 4.5 4.5", stroke=stroke, width=2)
                + path("M1 8.5l2.5 3 2.5-3z", fill=stroke, stroke=stroke))
    return (path("M12.5 9.5a4.5 4.5 0 1 0 -4.5 4.5", stroke=stroke, width=2)
            + path("M15 8.5l-2.5 3-2.5-3z", fill=stroke, stroke=stroke))


def straight_arrow(x1, y1, x2, y2, color=GREEN):
    ang = math.atan2(y2 - y1, x2 - x1)
    hx1 = x2 - 3 * math.cos(ang - 0.6)
    hy1 = y2 - 3 * math.sin(ang - 0.6)
    hx2 = x2 - 3 * math.cos(ang + 0.6)
    hy2 = y2 - 3 * math.sin(ang + 0.6)
    return (line(x1, y1, x2, y2, stroke=color, width=2)
            + path(f"M{hx1:.2f} {hy1:.2f}L{x2} {y2}L{hx2:.2f} {hy2:.2f}", stroke=color, width=2))


def scissors():
    return (circle(4.5, 12, 2.2, fill=PAPER) + circle(11.5, 12, 2.2, fill=PAPER)
            + line(5.8, 10.3, 11, 1.5, width=1.5) + line(10.2, 10.3, 5, 1.5, width=1.5))


def clipboard():
    return (rect(2.5, 2.5, 11, 12, fill="#c8a36b", stroke="#7a5c2e", rx=1)
            + rect(4.5, 4.5, 7, 8) + rect(5.5, 1.5, 5, 2.5, fill=LGRAY))


def image(x=1.5, y=2.5, w=13, h=11):
    return (rect(x, y, w, h, fill="#dff0ff")
            + path(f"M{x + 1} {y + h - 1}l3.5-4.5 2.5 3 2-2 3 3.5z", fill=GREEN, stroke=GREEN)
            + circle(x + w - 3.5, y + 3, 1.3, fill=LYELLOW, stroke=YELLOW))


def help_mark(cx=8, cy=8, r=6.5, fill=BLUE):
    return (circle(cx, cy, r, fill=fill, stroke=INK)
            + path(f"M{cx - 2} {cy - 2}a2 2 0 1 1 2.6 1.9c-.6.3-.6.7-.6 1.6", stroke=PAPER, width=1.6)
            + circle(cx, cy + 3.3, 0.5, fill=PAPER, stroke=PAPER))


def info_mark(cx=8, cy=8, r=6.5):
    return (circle(cx, cy, r, fill=BLUE)
            + line(cx, cy - 1, cx, cy + 3.5, stroke=PAPER, width=2)
            + circle(cx, cy - 3.3, 0.7, fill=PAPER, stroke=PAPER))


def gear(cx=8, cy=8, r=4.5, fill=LGRAY):
    teeth = "".join(
        line(cx + r * math.cos(a), cy + r * math.sin(a), cx + (r + 2) * math.cos(a), cy + (r + 2) * math.sin(a),
             width=2.2, stroke=GRAY)
        for a in [i * math.pi / 4 for i in range(8)])
    return teeth + circle(cx, cy, r, fill=fill, stroke=GRAY) + circle(cx, cy, 1.6, fill=PAPER, stroke=GRAY)


def lines_block(x, y, w, n, color=GRAY, gap=2):
    return "".join(line(x, y + i * gap, x + w - (i % 2) * 2, y + i * gap, stroke=color) for i in range(n))


def letter_a(x=4, y=13, s=1.0, color=INK):
    return path(f"M{x} {y}l{3.5 * s} {-10 * s}l{3.5 * s} {10 * s}M{x + 1.3 * s} {y - 3.5 * s}h{4.4 * s}",
                stroke=color, width=1.6)


def pencil(x=3, y=13, length=10, color=ORANGE):
    return (path(f"M{x} {y}l1 -3 {length - 3} {-(length - 3)} 2 2 {-(length - 3)} {length - 3}z",
                 fill=color, stroke=INK)
            + path(f"M{x} {y}l1 -3 2 2z", fill=INK, stroke=INK))


def check_mark(color=GREEN):
    return path("M2.5 8.5l3.5 4 7.5-9", stroke=color, width=2.5)


def cross(color=RED, x=3, y=3, s=10):
    return line(x, y, x + s, y + s, stroke=color, width=2.5) + line(x + s, y, x, y + s, stroke=color, width=2.5)


def clock(cx=8, cy=8, r=6):
    return circle(cx, cy, r, fill=PAPER) + path(f"M{cx} {cy - 4}V{cy}l3 2", stroke=INK, width=1.3)


def calendar():
    out = [rect(1.5, 2.5, 13, 12), rect(1.5, 2.5, 13, 3, fill=RED)]
    for r in range(3):
        for c in range(4):
            out.append(rect(3 + c * 3, 7 + r * 2.4, 1.4, 1.2, fill=GRAY, stroke="none"))
    return "".join(out)


def globe(cx=8, cy=8, r=6.5):
    return (circle(cx, cy, r, fill="#bfe0ff", stroke=BLUE)
            + f'<ellipse cx="{cx}" cy="{cy}" rx="{r / 2.3}" ry="{r}" fill="none" stroke="{BLUE}"/>'
            + line(cx - r, cy, cx + r, cy, stroke=BLUE) + path(f"M{cx - r + 1} {cy - 3}h{2 * r - 2}M{cx - r + 1} {cy + 3}h{2 * r - 2}", stroke=BLUE))


def lock(x=4.5, y=7.5, w=8):
    return (path(f"M{x + 1.5} {y}v-2.5a{w / 2 - 1.5} {w / 2 - 1.5} 0 0 1 {w - 3} 0v2.5", stroke=INK, width=1.5)
            + rect(x, y, w, 6.5 * w / 8, fill=LYELLOW, stroke=YELLOW, rx=1))


def key(color=YELLOW):
    return (circle(5, 6, 3.2, fill=LYELLOW, stroke=color) + circle(5, 6, 1, fill=PAPER, stroke=color)
            + path("M7.3 8.3l6 6M11 12l1.5-1.5M12.5 13.5l1.5-1.5", stroke=color, width=1.6))


def eye():
    return (path("M1.5 8c2-3.5 11-3.5 13 0c-2 3.5-11 3.5-13 0z", fill=PAPER)
            + circle(8, 8, 2.5, fill=BLUE) + circle(8, 8, 1, fill=INK, stroke=INK))


def envelope():
    return rect(1.5, 3.5, 13, 9) + path("M1.5 3.5l6.5 5.5 6.5-5.5")


def grid_lines():
    out = [rect(1.5, 1.5, 13, 13, fill=PAPER)]
    for i in (5.5, 9.5):
        out.append(line(i, 2, i, 14, stroke=LBLUE) + line(2, i, 14, i, stroke=LBLUE))
    return "".join(out)


def bullet_list(x=2, y=3, n=4, color=BLUE):
    out = []
    for i in range(n):
        out.append(rect(x, y + i * 3, 2, 2, fill=color, stroke="none"))
        out.append(line(x + 3.5, y + 1 + i * 3, x + 11, y + 1 + i * 3, stroke=INK))
    return "".join(out)


def stack(color=LBLUE):
    return "".join(rect(1.5 + i * 2, 5.5 - i * 2, 10, 8, fill=color if i else PAPER) for i in range(2, -1, -1))


def cylinder_small(x, y):
    return textbase(x, y, 7, 7)


# --- box kinds of the designers --------------------------------------------

def box_glyph(kind):
    if kind == "form":
        return rect(1.5, 3.5, 11, 7, fill=PAPER, stroke=BLUE) + lines_block(3, 5.5, 7, 2, color=GRAY, gap=2.5)
    if kind == "rich":
        return (rect(1.5, 3.5, 11, 7, fill=PAPER, stroke=BLUE) + line(3, 5.5, 8, 5.5, stroke=RED, width=1.5)
                + line(3, 8.5, 10, 8.5, stroke=BLUE, width=1.5))
    if kind == "text":
        return letter_a(2.5, 12, 0.9)
    if kind == "picture":
        return image(1.5, 2.5, 11, 9)
    if kind == "link":
        return (rect(1.5, 5.5, 6, 3, fill=PAPER, stroke=BLUE, rx=1.5)
                + rect(6.5, 5.5, 6, 3, fill=PAPER, stroke=BLUE, rx=1.5))
    if kind == "script-button":
        return rect(1.5, 3.5, 11, 6, fill=LGRAY, rx=2) + path("M6 5l3 1.5-3 1.5z", fill=GREEN, stroke=GREEN)
    if kind == "script-input":
        return (rect(1.5, 3.5, 11, 6, fill=PAPER) + line(4, 5, 4, 8, width=1.2)
                + path("M8 5l3 1.5-3 1.5z", fill=GREEN, stroke=GREEN))
    if kind == "query":
        return rect(1.5, 3.5, 11, 7, fill=PAPER, stroke=BLUE) + magnifier(6, 6.5, 2, fill="#e6f0fb")
    if kind == "sets":
        return "".join(rect(1.5 + i * 1.5, 5.5 - i * 1.5, 8, 5, fill=LBLUE if i else PAPER) for i in (2, 1, 0))
    if kind == "textbase":
        return textbase(2.5, 2.5, 8, 9)
    if kind == "menu":
        return rect(1.5, 2.5, 11, 10, fill=PAPER) + bullet_list(3, 4, 3)
    raise KeyError(kind)


# --- badges in the lower right corner ---------------------------------------

def badge(kind):
    cx, cy = 12, 12
    if kind == "add":
        return (circle(cx, cy, 3.5, fill=GREEN, stroke=PAPER)
                + line(cx - 2, cy, cx + 2, cy, stroke=PAPER, width=1.5) + line(cx, cy - 2, cx, cy + 2, stroke=PAPER, width=1.5))
    if kind == "delete":
        return (circle(cx, cy, 3.5, fill=RED, stroke=PAPER)
                + line(cx - 1.6, cy - 1.6, cx + 1.6, cy + 1.6, stroke=PAPER, width=1.5)
                + line(cx + 1.6, cy - 1.6, cx - 1.6, cy + 1.6, stroke=PAPER, width=1.5))
    if kind == "edit":
        return path("M8.5 15.5l.8-2.6 5-5 1.8 1.8-5 5z", fill=ORANGE, stroke=INK)
    if kind == "check":
        return circle(cx, cy, 3.5, fill=PAPER, stroke=GREEN) + path("M10 12l1.5 1.6 2.6-3.2", stroke=GREEN, width=1.5)
    if kind == "gear":
        return gear(cx, cy, 2.2)
    if kind == "search":
        return magnifier(11, 11, 2.5)
    if kind == "out":
        return straight_arrow(9, 12.5, 15, 12.5, color=GREEN)
    if kind == "in":
        return straight_arrow(15, 12.5, 9, 12.5, color=BLUE)
    if kind == "star":
        pts = []
        for i in range(10):
            r = 3.8 if i % 2 == 0 else 1.6
            a = -math.pi / 2 + i * math.pi / 5
            pts.append(f"{cx + r * math.cos(a):.2f} {cy + r * math.sin(a):.2f}")
        return path("M" + "L".join(pts) + "z", fill=LYELLOW, stroke=YELLOW)
    if kind == "question":
        return help_mark(cx, cy, 3.5)
    if kind == "refresh":
        return path("M9.5 12a2.5 2.5 0 1 1 2.5 2.5", stroke=GREEN, width=1.6) + path("M8 11.5l1.5 2 1.5-2z", fill=GREEN, stroke=GREEN)
    if kind == "save":
        return floppy(9, 9, 6.5)
    if kind == "print":
        return rect(9.5, 11, 6, 4, fill=LGRAY) + rect(10.5, 9, 4, 2.5)
    if kind == "select":
        return path("M9.5 8.5v7l2-2 1.5 3 1.2-.6-1.5-3h2.8z", fill=PAPER, stroke=INK)
    if kind == "lock":
        return lock(10, 11, 5.5)
    if kind == "sort":
        return straight_arrow(12, 9, 12, 15.5, color=BLUE)
    if kind == "list":
        return rect(9.5, 9.5, 6, 6, fill=PAPER) + lines_block(10.5, 11, 4, 3, color=BLUE, gap=1.5)
    if kind == "one":
        return circle(cx, cy, 3.2, fill=BLUE, stroke=PAPER) + line(cx, cy - 1.8, cx, cy + 1.8, stroke=PAPER, width=1.5)
    if kind == "two":
        return (circle(cx, cy, 3.2, fill=BLUE, stroke=PAPER)
                + line(cx - 0.9, cy - 1.8, cx - 0.9, cy + 1.8, stroke=PAPER, width=1.2)
                + line(cx + 0.9, cy - 1.8, cx + 0.9, cy + 1.8, stroke=PAPER, width=1.2))
    if kind == "stop":
        return circle(cx, cy, 3.5, fill=RED, stroke=PAPER) + line(cx - 2, cy, cx + 2, cy, stroke=PAPER, width=1.5)
    if kind == "html":
        return globe(cx, cy, 3.5)
    raise KeyError(kind)


def selection_frame():
    return rect(0.5, 0.5, 15, 15, fill="none", stroke=BLUE, extra='stroke-dasharray="2 1.5"')


# --- the pictures ------------------------------------------------------------

def align(side):
    out = []
    if side in ("left", "center", "right"):
        x = {"left": 2, "center": 8, "right": 14}[side]
        out.append(line(x, 1, x, 15, stroke=RED))
        for y, w in ((3.5, 9), (9.5, 6)):
            bx = {"left": x + 0.5, "center": x - w / 2, "right": x - w - 0.5}[side]
            out.append(rect(bx, y, w, 4, fill=LBLUE, stroke=BLUE))
    else:
        out.append(line(1, 2, 15, 2, stroke=RED))
        out.append(rect(2.5, 2.5, 4, 9, fill=LBLUE, stroke=BLUE) + rect(9.5, 2.5, 4, 6, fill=LBLUE, stroke=BLUE))
        if side == "anchor-top":
            out.append(path("M8 10v4m-2.5-2a2.5 2 0 0 0 5 0", stroke=INK))
    return "".join(out)


def justify(side):
    out = [rect(1.5, 1.5, 13, 13, fill=PAPER, stroke=GRAY)]
    for i, w in enumerate((9, 6, 9, 5)):
        y = 4 + i * 2.5
        x = {"left": 3, "center": 8 - w / 2, "right": 13 - w}[side]
        out.append(line(x, y, x + w, y, stroke=INK))
    return "".join(out)


def rotate(degrees):
    out = [image(3.5, 3.5, 9, 9)]
    if degrees:
        out.append(path("M2 6a6 6 0 0 1 10-3.5", stroke=BLUE, width=1.5) + path("M13.5 1v3.5h-3.5", stroke=BLUE, width=1.5))
    if degrees >= 180:
        out.append(path("M14 10a6 6 0 0 1-10 3.5", stroke=BLUE, width=1.5))
    if degrees == 270:
        out.append(path("M10 14a6 6 0 0 1-8-2", stroke=BLUE, width=1.2))
    return "".join(out)


def draw_shape(kind, filled=False):
    fill = LBLUE if filled else "none"
    if kind == "rect":
        return rect(2.5, 4.5, 11, 8, fill=fill, stroke=BLUE)
    if kind == "ellipse":
        return f'<ellipse cx="8" cy="8.5" rx="6" ry="4.5" fill="{fill}" stroke="{BLUE}"/>'
    if kind == "polygon":
        return path("M2.5 12.5l2-8 5 -2 4 6-3 5z", fill=fill, stroke=BLUE)
    raise KeyError(kind)


P = {}

# Application, help and windows
P["about"] = info_mark()
P["computer"] = rect(1.5, 2.5, 13, 9, fill="#bfe0ff") + rect(5.5, 11.5, 5, 2, fill=LGRAY) + line(3.5, 14.5, 12.5, 14.5, width=1.5)
P["help"] = help_mark()
P["context-help"] = path("M1.5 1.5v10l2.5-2.5 2 4.5 1.5-.7-2-4.3h3.5z", fill=PAPER) + help_mark(11.5, 5, 4)
P["help-window"] = window() + help_mark(11, 11, 4)
P["exit"] = rect(2.5, 1.5, 8, 13, fill="#c8a36b", stroke="#7a5c2e") + straight_arrow(8, 8, 15, 8, color=RED)
P["options"] = gear()
P["customize-main"] = window(1.5, 1.5, 13, 8) + rect(3, 6, 2, 2, fill=BLUE, stroke="none") + rect(6, 6, 2, 2, fill=GREEN, stroke="none") + badge("gear")
P["customize-window"] = window(1.5, 3.5, 11, 10) + badge("gear")
P["arrange-icons"] = window(1.5, 1.5, 13, 13, title=GRAY) + "".join(rect(3 + i * 3.5, 11, 2.5, 2, fill=BLUE, stroke="none") for i in range(3))
P["cascade"] = window(1.5, 1.5, 9, 7) + window(3.5, 4.5, 9, 7) + window(5.5, 7.5, 9, 7)
P["tile-horizontal"] = window(1.5, 1.5, 13, 6) + window(1.5, 8.5, 13, 6)
P["tile-vertical"] = window(1.5, 1.5, 6, 13) + window(8.5, 1.5, 6, 13)
P["close-window"] = window() + cross(RED, 5, 7.5, 6)
P["fit-window"] = window(1.5, 1.5, 13, 13) + path("M4 7h8M4 7l2-1.5M4 7l2 1.5M12 7l-2-1.5M12 7l-2 1.5", stroke=BLUE) + form(4.5, 9.5, 7, 4)
P["refresh"] = curved_arrow(True, GREEN)
P["synchronize"] = window(1.5, 1.5, 8, 7) + window(6.5, 7.5, 8, 7) + path("M3 11a3 3 0 0 0 3 3M13 5a3 3 0 0 0-3-3", stroke=GREEN, width=1.5)

# Textbases
P["new-textbase"] = textbase() + badge("star")
P["open"] = folder(True)
P["close-textbase"] = textbase() + badge("delete")
P["copy-textbase"] = textbase(1.5, 1.5, 9, 9, fill=LGRAY) + textbase(5.5, 5.5, 9, 9)
P["rename-textbase"] = textbase() + badge("edit")
P["delete-textbase"] = textbase() + cross(RED, 4, 4, 8)
P["check-textbase"] = textbase() + badge("check")
P["recover"] = textbase() + badge("refresh")
P["analyze"] = textbase() + rect(9.5, 8.5, 6, 7, fill=PAPER) + "".join(rect(10.5 + i * 1.6, 14 - h, 1.2, h, fill=GREEN, stroke="none") for i, h in enumerate((2, 4, 3)))
P["dump"] = textbase(1.5, 1.5, 9, 10) + page(9.5, 7.5, 6, 8, lines=False) + straight_arrow(6, 13.5, 11, 13.5)
P["load-textbase"] = page(1.5, 1.5, 6, 8, lines=False) + textbase(6.5, 5.5, 9, 10) + straight_arrow(2, 12.5, 7, 12.5, color=BLUE)
P["list-textbases"] = textbase(1.5, 1.5, 7, 8) + bullet_list(6, 9, 2)
P["structure"] = textbase() + badge("list")
P["exclusive"] = textbase() + badge("lock")
P["deferred-updates"] = textbase() + clock(12, 12, 3.5)
P["rebuild-index"] = page(2.5, 1.5, 10, 13) + rect(3.5, 3.5, 3, 10, fill=LBLUE, stroke="none") + badge("refresh")
P["information"] = textbase(1.5, 1.5, 10, 11) + info_mark(11.5, 11.5, 4)
P["check-report"] = page() + badge("check")
P["log"] = page(2.5, 1.5, 11, 13) + clock(12, 12, 3.5)
P["delete-log"] = page(2.5, 1.5, 11, 13) + badge("delete")
P["password"] = key()
P["password-secondary"] = key() + badge("two")
P["manage-elements"] = form(1.5, 1.5, 10, 10) + badge("gear")
P["manage-annotations"] = image() + path("M9 3h4v3", stroke=RED, width=1.5) + badge("gear")
P["default-form"] = form() + badge("check")
P["default-query"] = form(1.5, 1.5, 11, 11) + badge("search")
P["default-skeleton"] = record(1.5, 1.5, 11, 9, fill=PALE) + badge("check")
P["list-substitution"] = page(1.5, 1.5, 11, 13) + path("M9 11h5M12 9l2 2-2 2", stroke=BLUE, width=1.5)
P["list-validation"] = page(1.5, 1.5, 11, 13) + badge("check")
P["thesaurus"] = rect(2.5, 1.5, 10, 13, fill=LGREEN, stroke=GREEN, rx=1) + rect(4.5, 3.5, 6, 3, fill=PAPER, stroke=GREEN)
P["thesaurus-setup"] = P["thesaurus"] + badge("gear")
P["link-check"] = globe() + badge("check")
P["file-check"] = page() + badge("search")

# Files
P["print"] = printer()
P["print-setup"] = printer() + badge("gear")
P["print-preview"] = page(1.5, 1.5, 10, 13) + magnifier(9, 9, 3.5)
P["print-definition"] = form(1.5, 1.5, 10, 10) + badge("print")
P["import"] = page(5.5, 1.5, 9, 13) + straight_arrow(1, 8, 8, 8, color=BLUE)
P["import-document"] = page(5.5, 1.5, 9, 13, fill=LYELLOW) + straight_arrow(1, 8, 8, 8, color=BLUE)
P["export"] = page(1.5, 1.5, 9, 13) + straight_arrow(8, 8, 15, 8)
P["export-html"] = page(1.5, 1.5, 10, 13) + badge("html")
P["write-file"] = page(1.5, 1.5, 10, 13) + badge("save")
P["mail"] = envelope() + badge("out")
P["save"] = floppy()
P["save-as"] = floppy(1.5, 1.5, 10) + badge("edit")

# Edit
P["cut"] = scissors()
P["copy"] = page(1.5, 1.5, 8, 10, lines=False) + page(6.5, 4.5, 8, 10, lines=False)
P["paste"] = clipboard()
P["paste-entry"] = clipboard() + badge("add")
P["copy-record"] = record(1.5, 1.5, 9, 8, fill=LGRAY) + record(5.5, 6.5, 9, 8)
P["copy-report"] = page(1.5, 1.5, 8, 10, fill=LGRAY) + page(6.5, 4.5, 8, 10)
P["copy-application-1"] = page(1.5, 1.5, 8, 10, lines=False) + page(5.5, 3.5, 8, 10, lines=False) + badge("one")
P["copy-application-2"] = page(1.5, 1.5, 8, 10, lines=False) + page(5.5, 3.5, 8, 10, lines=False) + badge("two")
P["undo"] = curved_arrow(False, BLUE)
P["redo"] = curved_arrow(True, BLUE)
P["select-all"] = selection_frame() + lines_block(3, 4, 10, 5, color=INK, gap=2)
P["find"] = magnifier()
P["replace"] = magnifier(6, 6, 3.5) + path("M9 12h5M12 10l2 2-2 2", stroke=GREEN, width=1.5)
P["find-all"] = records(3) + badge("search")
P["goto-box"] = form(1.5, 1.5, 11, 11) + straight_arrow(9, 14, 14, 9, color=GREEN)
P["browse-choices"] = rect(1.5, 3.5, 13, 4, fill=PAPER) + path("M10.5 4.5l1.5 1.5 1.5-1.5", stroke=INK) + rect(1.5, 7.5, 13, 7, fill=PALE) + lines_block(3, 9.5, 8, 3, color=BLUE, gap=1.8)
P["browse-files"] = folder(False) + badge("search")
P["rich-text"] = page(1.5, 1.5, 10, 13, lines=False) + line(3.5, 6, 8, 6, stroke=RED, width=1.5) + line(3.5, 9, 9, 9, stroke=BLUE, width=1.5) + badge("edit")
P["new-entry"] = rect(1.5, 3.5, 13, 9, fill=PAPER) + lines_block(3, 6, 8, 2, color=BLUE, gap=3) + badge("add")
P["delete-entry"] = rect(1.5, 3.5, 13, 9, fill=PAPER) + lines_block(3, 6, 8, 2, color=BLUE, gap=3) + badge("delete")
P["select-entry"] = rect(1.5, 3.5, 13, 9, fill=PAPER) + rect(2.5, 5, 9, 3, fill=LBLUE, stroke="none") + line(3, 10, 10, 10, stroke=BLUE)
P["entry-mark"] = rect(1.5, 3.5, 13, 9, fill=PAPER) + circle(8, 8, 2, fill=INK)
P["insert-date"] = calendar()
P["insert-time"] = clock()
P["insert-series"] = bullet_list(2, 2.5, 4, color=GREEN)
P["delete"] = cross()

# Records and display
P["new-record"] = record() + badge("star")
P["edit-record"] = record() + badge("edit")
P["edit-secondary"] = record(1.5, 1.5, 9, 8, fill=LGRAY) + record(4.5, 5.5, 9, 8) + badge("edit")
P["save-record"] = record(1.5, 1.5, 11, 9) + badge("save")
P["duplicate-record"] = record(1.5, 1.5, 10, 8, fill=LGRAY) + record(4.5, 5.5, 10, 8) + badge("add")
P["delete-record"] = record() + badge("delete")
P["omit-record"] = records(2) + badge("stop")
P["batch-modify"] = records(3) + badge("edit")
P["batch-delete"] = records(3) + badge("delete")
P["skeleton"] = record(2.5, 2.5, 11, 10, fill=PALE, ink=LBLUE) + badge("edit")
P["select-skeleton"] = record(2.5, 2.5, 11, 10, fill=PALE, ink=LBLUE) + badge("select")
P["open-skeleton"] = folder(True) + record(6.5, 7.5, 8, 6, fill=PALE)
P["display-record"] = window() + lines_block(3.5, 8, 9, 3, color=BLUE)
P["display-report"] = window() + "".join(line(3.5, 8 + i * 2, 12.5, 8 + i * 2, stroke=BLUE if i % 2 else INK) for i in range(3))
P["sort"] = "".join(line(2, 3 + i * 3, 4 + 2 * i, 3 + i * 3, width=1.5) for i in range(4)) + straight_arrow(12, 2, 12, 14, color=BLUE)
P["record-images"] = record(1.5, 1.5, 9, 8) + image(6.5, 7.5, 8, 7)
P["first"] = arrow("left", 9, 8, 4.5, bar=True)
P["previous"] = arrow("left", 8, 8, 5)
P["next"] = arrow("right", 8, 8, 5)
P["last"] = arrow("right", 7, 8, 4.5, bar=True)
P["next-hit"] = rect(1.5, 1.5, 8, 13, fill=LYELLOW, stroke=YELLOW) + arrow("down", 12, 9, 3.5)
P["previous-hit"] = rect(1.5, 1.5, 8, 13, fill=LYELLOW, stroke=YELLOW) + arrow("up", 12, 7, 3.5)
P["select-forms"] = form(1.5, 1.5, 10, 10) + form(4.5, 4.5, 10, 10) + badge("select")
P["select-form"] = form() + badge("select")
P["select-print-form"] = form(1.5, 1.5, 11, 11) + badge("print")
P["design-form"] = form() + badge("edit")

# Search and sets
P["query-screen"] = form() + badge("search")
P["command-query"] = rect(1.5, 3.5, 13, 9, fill=PAPER) + path("M3.5 6l2 2-2 2", stroke=INK, width=1.5) + line(7, 10, 11, 10, width=1.5)
P["saved-queries"] = page(1.5, 1.5, 11, 13) + magnifier(10, 10, 2.5)
P["new-query"] = form(1.5, 1.5, 11, 11) + badge("star")
P["execute-query"] = magnifier(6, 6, 4) + path("M10 9l5 3-5 3z", fill=GREEN, stroke=INK)
P["select-query"] = form(1.5, 1.5, 11, 11) + badge("select")
P["design-query"] = form(1.5, 1.5, 11, 11) + magnifier(5, 5, 2) + badge("edit")
P["load-set"] = folder(True) + rect(7.5, 6.5, 7, 5, fill=LBLUE) + rect(6.5, 8.5, 7, 5, fill=PAPER)
P["save-set"] = stack() + badge("save")
P["save-set-as"] = stack() + badge("edit")
P["refresh-sets"] = stack() + badge("refresh")
P["menu-screen"] = window() + bullet_list(3, 7, 2)
P["select-menu"] = window() + bullet_list(3, 7, 2) + badge("select")
P["design-menu"] = window() + bullet_list(3, 7, 2) + badge("edit")

# Images and annotations
P["next-image"] = image(1.5, 2.5, 10, 9) + arrow("right", 13, 11, 2.8)
P["previous-image"] = image(4.5, 2.5, 10, 9) + arrow("left", 3, 11, 2.8)
P["jump-image"] = image() + straight_arrow(4, 14, 11, 7, color=ORANGE)
P["zoom-in"] = magnifier() + line(4.5, 6.5, 8.5, 6.5, width=1.5) + line(6.5, 4.5, 6.5, 8.5, width=1.5)
P["zoom-out"] = magnifier() + line(4.5, 6.5, 8.5, 6.5, width=1.5)
P["fit-image"] = image(3.5, 4.5, 9, 7) + path("M1.5 4.5v-3h3M14.5 4.5v-3h-3M1.5 11.5v3h3M14.5 11.5v3h-3", stroke=BLUE, width=1.2)
P["show-annotations"] = image() + rect(7.5, 3.5, 6, 4, fill=LYELLOW, stroke=YELLOW)
P["annotate"] = image() + badge("edit")
P["remove-annotations"] = image() + rect(7.5, 3.5, 6, 4, fill=LYELLOW, stroke=YELLOW) + badge("delete")
P["rotate-0"] = image(2.5, 3.5, 11, 9)
P["rotate-90"] = rotate(90)
P["rotate-180"] = rotate(180)
P["rotate-270"] = rotate(270)
P["rotate-left"] = image(4.5, 5.5, 9, 8) + path("M3 8a5 5 0 0 1 8-5", stroke=BLUE, width=1.6) + path("M1 6.5l2 2.5 2.5-2z", fill=BLUE, stroke=BLUE)
P["rotate-right"] = image(2.5, 5.5, 9, 8) + path("M13 8a5 5 0 0 0-8-5", stroke=BLUE, width=1.6) + path("M15 6.5l-2 2.5-2.5-2z", fill=BLUE, stroke=BLUE)
P["invert"] = rect(1.5, 1.5, 13, 13, fill=PAPER) + path("M2 2h12L2 14z", fill=INK, stroke="none")
P["gray"] = "".join(rect(1.5 + i * 3.25, 2.5, 3.25, 11, fill=c, stroke="none") for i, c in enumerate(("#222", "#666", "#aaa", "#eee"))) + rect(1.5, 2.5, 13, 11, fill="none")
P["despeckle"] = image() + "".join(circle(x, y, 0.6, fill=INK, stroke=INK) for x, y in ((4, 5), (9, 4), (6, 8))) + badge("delete")
P["deskew"] = path("M3.5 3.5l10-1.5 1 10-10 1.5z", fill=PAPER) + rect(2.5, 3.5, 10, 10, fill="none", stroke=BLUE, extra='stroke-dasharray="2 1"')
P["thumbnails"] = "".join(image(1.5 + c * 7, 1.5 + r * 7, 6, 6) for r in range(2) for c in range(2))
P["show-image"] = image() + magnifier(10, 9, 2.5)
P["rows-columns"] = grid_lines()
P["annotation-properties"] = rect(2.5, 2.5, 9, 7, fill=LYELLOW, stroke=YELLOW) + badge("gear")
P["select-pointer"] = path("M4.5 1.5v12l3-3 2.5 5 1.8-.9-2.5-4.8h4.2z", fill=PAPER)
P["toolbox"] = rect(1.5, 1.5, 13, 13, fill=LGRAY) + "".join(rect(3 + c * 5.5, 3 + r * 5.5, 4.5, 4.5, fill=PAPER) for r in range(2) for c in range(2))
P["draw-line"] = line(2.5, 13.5, 13.5, 2.5, stroke=BLUE, width=1.8)
P["draw-arrow"] = straight_arrow(2.5, 13.5, 13.5, 2.5, color=BLUE)
P["draw-text"] = letter_a(4, 14, 1.1, BLUE)
P["draw-note"] = path("M2.5 2.5h11v7l-4 4h-7z", fill=LYELLOW, stroke=YELLOW) + path("M13.5 9.5h-4v4", fill="#e8d44d", stroke=YELLOW)
P["draw-rect"] = draw_shape("rect")
P["draw-rect-filled"] = draw_shape("rect", True)
P["draw-ellipse"] = draw_shape("ellipse")
P["draw-ellipse-filled"] = draw_shape("ellipse", True)
P["draw-polygon"] = draw_shape("polygon")
P["draw-polygon-filled"] = draw_shape("polygon", True)
P["draw-highlight"] = lines_block(2, 5, 12, 4, color=INK, gap=2.5) + rect(1.5, 6.5, 13, 3, fill=LYELLOW, stroke="none", extra='opacity="0.7"')
P["draw-freehand"] = path("M2 12c2-6 4 2 6-3s3-5 6-6", stroke=BLUE, width=1.8)

# Spelling
P["spell"] = letter_a(1.5, 9, 0.6) + path("M7 5.5h2.5a1.5 1.5 0 0 1 0 3H7V3h2a1.3 1.3 0 0 1 0 2.5", stroke=INK, width=1.2) + check_mark()
P["spell-setup"] = P["spell"] + badge("gear")

# Designers
for kind in ("form", "rich", "text", "picture", "link", "script-button", "script-input", "query", "sets",
             "textbase", "menu"):
    name = {"form": "form-box", "rich": "rich-box", "text": "text-box", "picture": "picture-box",
            "link": "link-box", "script-button": "script-button", "script-input": "script-input",
            "query": "query-box", "sets": "sets-box", "textbase": "textbase-box", "menu": "menu-box"}[kind]
    P["add-" + name] = box_glyph(kind) + badge("add")
    P["select-" + name] = selection_frame() + box_glyph(kind)
P["select-boxes"] = selection_frame() + rect(2.5, 3.5, 6, 4, fill=LBLUE, stroke=BLUE) + rect(6.5, 8.5, 7, 5, fill=LBLUE, stroke=BLUE)
P["delete-box"] = rect(1.5, 3.5, 11, 7, fill=LBLUE, stroke=BLUE) + badge("delete")
P["properties"] = rect(1.5, 3.5, 11, 7, fill=LBLUE, stroke=BLUE) + badge("gear")
P["form-properties"] = form(1.5, 1.5, 11, 11) + badge("gear")
P["script"] = page(1.5, 1.5, 10, 13, lines=False) + path("M4.5 6l-1.5 2 1.5 2M8.5 6l1.5 2-1.5 2", stroke=BLUE, width=1.3) + badge("edit")
P["open-form"] = folder(True) + form(6.5, 6.5, 8, 8)
P["open-query"] = folder(True) + form(6.5, 6.5, 8, 8) + magnifier(9.5, 9.5, 1.3)
P["open-menu"] = folder(True) + rect(6.5, 6.5, 8, 8, fill=PAPER) + rect(8, 8.5, 1.5, 1.5, fill=BLUE, stroke="none") + rect(8, 11.5, 1.5, 1.5, fill=BLUE, stroke="none") + line(10.5, 9.2, 13, 9.2) + line(10.5, 12.2, 13, 12.2)
P["view-records"] = form(1.5, 1.5, 11, 11) + circle(12, 12, 3, fill=PAPER) + circle(12, 12, 1.3, fill=BLUE)
P["preview-form"] = form(1.5, 1.5, 11, 11) + magnifier(10, 10, 2.5)
P["html-preview"] = form(1.5, 1.5, 11, 11) + badge("html")
P["headers-footers"] = page(2.5, 1.5, 11, 13, lines=False) + rect(3.5, 2.5, 9, 2, fill=LBLUE, stroke="none") + rect(3.5, 12, 9, 2, fill=LBLUE, stroke="none")
P["page-setup"] = page(2.5, 1.5, 11, 13, lines=False) + rect(4.5, 4.5, 7, 8, fill="none", stroke=BLUE, extra='stroke-dasharray="1.5 1"')
P["margin"] = page(2.5, 1.5, 11, 13, lines=False) + rect(3.5, 2.5, 3, 11, fill=LYELLOW, stroke="none")
P["margin-work"] = page(2.5, 1.5, 11, 13, lines=False) + rect(3.5, 2.5, 3, 11, fill=LYELLOW, stroke="none") + badge("edit")
P["grid"] = grid_lines()
P["boundaries"] = rect(1.5, 1.5, 13, 13, fill=PAPER, stroke=GRAY) + rect(3.5, 3.5, 9, 4, fill="none", stroke=RED, extra='stroke-dasharray="1.5 1"') + rect(3.5, 9.5, 6, 3, fill="none", stroke=RED, extra='stroke-dasharray="1.5 1"')
P["tab-order"] = form(1.5, 1.5, 13, 13) + path("M11 4v8M9 10l2 2 2-2", stroke=GREEN, width=1.5)
P["align-left"] = align("left")
P["align-center"] = align("center")
P["align-right"] = align("right")
P["align-top"] = align("top")
P["align-anchor-top"] = align("anchor-top")
P["justify-left"] = justify("left")
P["justify-center"] = justify("center")
P["justify-right"] = justify("right")

# Web windows
P["web-back"] = globe(9, 8, 6) + arrow("left", 4, 8, 3.5)
P["web-forward"] = globe(7, 8, 6) + arrow("right", 12, 8, 3.5)
P["web-reload"] = globe() + badge("refresh")
P["web-home"] = path("M2 8l6-6 6 6M4 7v7h8V7", fill=LYELLOW, stroke=INK) + rect(7, 10.5, 2, 3.5, fill=BLUE)
P["web-support"] = globe() + badge("question")
P["web-knowledge"] = rect(2.5, 1.5, 10, 13, fill=LBLUE, stroke=BLUE, rx=1) + badge("html")
P["stop"] = path("M5.5 1.5h5l4 4v5l-4 4h-5l-4-4v-5z", fill=RED) + line(5, 8, 11, 8, stroke=PAPER, width=2)


# The program: a textbase with a card of its records before it and a quill
# writing on the card. Scalable: the desktop shows it at any size.
PROGRAM = (textbase(1.5, 1.5, 10, 12, fill=LBLUE, stroke=INK)
           + rect(5.5, 6.5, 9, 8, fill=PAPER, stroke=INK, rx=1)
           + lines_block(7, 9, 6, 3, color=BLUE)
           + path("M15 1.5c-3 .5-6 3.5-7.5 8l1 .8c2.5-3.5 5-6 6.5-8.8z", fill=ORANGE, stroke=INK)
           + line(7.5, 9.5, 6.8, 11.5, stroke=INK, width=1.2))


def svg(body, size=16):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 16 16">'
            + body + "</svg>\n")


def main():
    folder_path = os.path.dirname(os.path.abspath(__file__))
    for name, body in sorted(P.items()):
        with open(os.path.join(folder_path, name + ".svg"), "w") as out:
            out.write(svg(body))
    icons = os.path.join(folder_path, "..", "icons")
    os.makedirs(icons, exist_ok=True)
    with open(os.path.join(icons, "quillon.svg"), "w") as out:
        out.write(svg(PROGRAM, 256))


if __name__ == "__main__":
    main()
