#!/usr/bin/env python3
"""Draws the installer's pictures, button glyphs and icon into resources/ (standard library only).

Usage:
    python3 resources/makeart.py [--out DIR] [--preview DIR] [--scale N]

Writes main.bmp (250 x 149) and dialog.bmp (118 x 180), 8 bit and run-length coded, the four 4-bit button
glyphs glyph_*.bmp (32 x 16: normal frame, disabled frame; magenta is the transparent colour) and setup.ico
(16, 32 and 48 pixels, 32-bit BGRA with AND mask) into DIR (default: the folder of this script, resources/).
The output depends on nothing but this file, so running it twice gives identical bytes; CI regenerates the
files and compares them with the committed ones byte for byte (resources/check-art.sh).

--preview DIR additionally writes enlarged PNG renderings of everything (and main.bmp placed on a mock
of the main window's blue-to-navy background) for checking the artwork by eye.

The generated files are committed with this script, so a build needs no Python.  After changing the
artwork, run the script from the repository root, look at the previews, and commit the regenerated
files in resources/ together with the script:

    python3 resources/makeart.py --preview /tmp/art-preview

The pictures are drawn with signed distance fields: every shape knows its distance from a pixel centre,
and a pixel's coverage is that distance clamped to one pixel, which gives smooth edges without
supersampling.  The 8-bit pictures then get a median-cut palette refined by a few k-means passes.
"""

import argparse
import math
import os
import struct
import sys
import zlib
from collections import Counter

FAR = 1.0e9


# ---------------------------------------------------------------------------------------------------
# Geometry: signed distance fields (negative inside, in pixels) accumulated over the image.

class Field:
    """Distance from each pixel centre to a shape built by union, intersection and subtraction."""

    def __init__(self, width, height):
        self.w = width
        self.h = height
        self.d = [FAR] * (width * height)
        self.box = None  # pixels outside this box are known to be far away

    def _grow(self, x0, y0, x1, y1):
        x0 = max(0, int(math.floor(x0)))
        y0 = max(0, int(math.floor(y0)))
        x1 = min(self.w, int(math.ceil(x1)))
        y1 = min(self.h, int(math.ceil(y1)))
        if x0 >= x1 or y0 >= y1:
            return None
        if self.box is None:
            self.box = [x0, y0, x1, y1]
        else:
            b = self.box
            self.box = [min(b[0], x0), min(b[1], y0), max(b[2], x1), max(b[3], y1)]
        return x0, y0, x1, y1

    def union(self, sd, bounds):
        """Adds the shape with distance function sd(x, y) whose inside lies within bounds."""
        x0, y0, x1, y1 = bounds
        r = self._grow(x0 - 2, y0 - 2, x1 + 2, y1 + 2)
        if r is None:
            return self
        x0, y0, x1, y1 = r
        d = self.d
        w = self.w
        for y in range(y0, y1):
            py = y + 0.5
            row = y * w
            for x in range(x0, x1):
                v = sd(x + 0.5, py)
                if v < d[row + x]:
                    d[row + x] = v
        return self

    def intersect(self, other):
        self.d = [max(a, b) for a, b in zip(self.d, other.d)]
        return self

    def subtract(self, other):
        self.d = [max(a, -b) for a, b in zip(self.d, other.d)]
        return self

    # Shapes -------------------------------------------------------------------------------------

    def circle(self, cx, cy, r):
        return self.union(lambda x, y: math.hypot(x - cx, y - cy) - r, (cx - r, cy - r, cx + r, cy + r))

    def ring(self, cx, cy, r, width):
        half = width / 2.0
        return self.union(lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - half,
                          (cx - r - half, cy - r - half, cx + r + half, cy + r + half))

    def segment(self, ax, ay, bx, by, width):
        half = width / 2.0
        dx = bx - ax
        dy = by - ay
        ll = dx * dx + dy * dy or 1e-12

        def sd(x, y):
            t = ((x - ax) * dx + (y - ay) * dy) / ll
            t = 0.0 if t < 0.0 else (1.0 if t > 1.0 else t)
            return math.hypot(x - ax - t * dx, y - ay - t * dy) - half

        return self.union(sd, (min(ax, bx) - half, min(ay, by) - half, max(ax, bx) + half, max(ay, by) + half))

    def polyline(self, points, width):
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            self.segment(ax, ay, bx, by, width)
        return self

    def rect(self, x0, y0, x1, y1, radius=0.0):
        cx = (x0 + x1) / 2.0
        cy = (y0 + y1) / 2.0
        hx = (x1 - x0) / 2.0 - radius
        hy = (y1 - y0) / 2.0 - radius

        def sd(x, y):
            qx = abs(x - cx) - hx
            qy = abs(y - cy) - hy
            outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
            return outside + min(max(qx, qy), 0.0) - radius

        return self.union(sd, (x0, y0, x1, y1))


# ---------------------------------------------------------------------------------------------------
# Painting: a float RGBA canvas with premultiplied alpha.

def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def clamp01(v):
    return 0.0 if v < 0.0 else (1.0 if v > 1.0 else v)


class Canvas:
    def __init__(self, width, height, background=None):
        self.w = width
        self.h = height
        n = width * height
        if background is None:
            self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(n)]
        else:
            self.px = []
            for y in range(height):
                for x in range(width):
                    c = background(x + 0.5, y + 0.5) if callable(background) else background
                    self.px.append([c[0], c[1], c[2], 1.0])

    def blend(self, i, color, alpha):
        if alpha <= 0.0:
            return
        p = self.px[i]
        k = 1.0 - alpha
        p[0] = color[0] * alpha + p[0] * k
        p[1] = color[1] * alpha + p[1] * k
        p[2] = color[2] * alpha + p[2] * k
        p[3] = alpha + p[3] * k

    def fill(self, field, paint, opacity=1.0):
        """Paints field's shape; paint ((r, g, b) in 0..1) and opacity may be functions of the pixel centre."""
        if field.box is None:
            return
        x0, y0, x1, y1 = field.box
        shader = paint if callable(paint) else None
        fade = opacity if callable(opacity) else None
        for y in range(y0, y1):
            for x in range(x0, x1):
                i = y * self.w + x
                cov = clamp01(0.5 - field.d[i])
                if cov > 0.0:
                    color = shader(x + 0.5, y + 0.5) if shader else paint
                    self.blend(i, color, cov * (fade(x + 0.5, y + 0.5) if fade else opacity))

    def glow(self, cx, cy, radius, color, strength):
        """A soft radial light: strength at the centre, fading to nothing at radius."""
        x0 = max(0, int(cx - radius))
        x1 = min(self.w, int(cx + radius) + 1)
        y0 = max(0, int(cy - radius))
        y1 = min(self.h, int(cy + radius) + 1)
        for y in range(y0, y1):
            for x in range(x0, x1):
                t = 1.0 - math.hypot(x + 0.5 - cx, y + 0.5 - cy) / radius
                if t > 0.0:
                    self.blend(y * self.w + x, color, strength * t * t)

    def rgb8(self):
        """Opaque 8-bit pixels (the canvas must have an opaque background)."""
        return [tuple(int(round(clamp01(c) * 255)) for c in p[:3]) for p in self.px]

    def rgba8(self):
        """Straight-alpha 8-bit pixels; fully transparent pixels are black."""
        out = []
        for r, g, b, a in self.px:
            if a <= 0.5 / 255:
                out.append((0, 0, 0, 0))
            else:
                out.append((int(round(clamp01(r / a) * 255)), int(round(clamp01(g / a) * 255)),
                            int(round(clamp01(b / a) * 255)), int(round(clamp01(a) * 255))))
        return out


def rgb(hexcode):
    return tuple(int(hexcode[i:i + 2], 16) / 255.0 for i in (1, 3, 5))


# ---------------------------------------------------------------------------------------------------
# The product mark: a globe with its grid, an orbit ring and linked network nodes, seen from slightly
# above.  All curves are sampled in 3-D, projected orthographically and split into their front and back
# halves so that the back can be drawn fainter.

class Globe:
    def __init__(self, cx, cy, radius, tilt_deg=22.0, spin_deg=18.0, roll_deg=0.0):
        self.cx = cx
        self.cy = cy
        self.r = radius
        self.tilt = math.radians(tilt_deg)
        self.spin = math.radians(spin_deg)
        self.roll = math.radians(roll_deg)

    def rotate(self, x, y, z):
        """World (polar axis = y) to view space (x right, y up, z towards the viewer)."""
        cs, ss = math.cos(self.spin), math.sin(self.spin)
        x, z = x * cs + z * ss, -x * ss + z * cs
        ct, st = math.cos(self.tilt), math.sin(self.tilt)
        y, z = y * ct - z * st, y * st + z * ct
        cr, sr = math.cos(self.roll), math.sin(self.roll)
        x, y = x * cr - y * sr, x * sr + y * cr
        return x, y, z

    def screen(self, x, y, z):
        """View space to pixels; returns (sx, sy, depth)."""
        return self.cx + self.r * x, self.cy - self.r * y, z

    @staticmethod
    def unit(lat_deg, lon_deg):
        la = math.radians(lat_deg)
        lo = math.radians(lon_deg)
        return math.cos(la) * math.sin(lo), math.sin(la), math.cos(la) * math.cos(lo)

    @staticmethod
    def facing(u, v):
        """The point of the visible hemisphere seen at (u, v) of the unit disc, in view space."""
        return u, v, math.sqrt(max(0.0, 1.0 - u * u - v * v))

    def split(self, points, world=True):
        """Cuts a 3-D polyline into projected runs in front of (z >= 0) and behind the globe."""
        front, back = [], []
        run = []
        side = None
        for p in points:
            sx, sy, z = self.screen(*(self.rotate(*p) if world else p))
            s = z >= 0.0
            if side is not None and s != side:
                run.append((sx, sy))
                (front if side else back).append(run)
                run = [(sx, sy)]
            else:
                run.append((sx, sy))
            side = s
        if len(run) > 1:
            (front if side else back).append(run)
        return front, back

    def latitude(self, lat, step=3):
        return [self.unit(lat, lon) for lon in range(0, 361, step)]

    def meridian(self, lon, step=3):
        return [self.unit(lat, lon) for lat in range(-90, 91, step)]

    @staticmethod
    def arc(a, b, height, steps=32):
        """A great-circle link between two surface points, raised above the surface in the middle."""
        dot = max(-1.0, min(1.0, sum(a[i] * b[i] for i in range(3))))
        om = math.acos(dot)
        pts = []
        for k in range(steps + 1):
            t = k / steps
            if om < 1e-6:
                p = a
            else:
                s0 = math.sin((1 - t) * om) / math.sin(om)
                s1 = math.sin(t * om) / math.sin(om)
                p = tuple(a[i] * s0 + b[i] * s1 for i in range(3))
            lift = 1.0 + height * math.sin(math.pi * t)
            pts.append(tuple(c * lift for c in p))
        return pts

    def orbit_point(self, radius, incline_deg, angle_deg):
        inc = math.radians(incline_deg)
        a = math.radians(angle_deg)
        z = math.sin(a) * radius
        return math.cos(a) * radius, z * math.sin(inc), z * math.cos(inc)

    def orbit(self, radius, incline_deg, steps=240):
        """A circle about the globe in a plane tipped by incline_deg from the equator."""
        return [self.orbit_point(radius, incline_deg, 360.0 * k / steps) for k in range(steps + 1)]

    def sphere_shader(self, dark, mid, light):
        lx, ly, lz = -0.45, -0.6, 0.66
        n = math.sqrt(lx * lx + ly * ly + lz * lz)
        lx, ly, lz = lx / n, ly / n, lz / n

        def shade(x, y):
            nx = (x - self.cx) / self.r
            ny = (y - self.cy) / self.r
            q = nx * nx + ny * ny
            nz = math.sqrt(1.0 - q) if q < 1.0 else 0.0
            diffuse = max(0.0, nx * lx + ny * ly + nz * lz)
            if diffuse < 0.77:
                return mix(dark, mid, clamp01(diffuse * 1.3))
            return mix(mid, light, (diffuse - 0.77) / 0.23)

        return shade


class MarkStyle:
    """How much of the mark to draw and how heavily, so that it reads at every size."""

    def __init__(self, **kw):
        self.line = 1.0                      # grid line width
        self.grid_lat = (-60, -30, 0, 30, 60)
        self.grid_lon = range(0, 180, 30)
        self.grid_opacity = 0.38
        self.back_opacity = 0.14             # grid on the far side, seen through the globe
        self.nodes = NODES
        self.links = LINKS
        self.node = 2.1                      # node radius
        self.link = 1.1                      # link width
        self.lift = 0.08                     # how far links rise above the surface
        self.halo = 1.0                      # strength of the lights around nodes
        self.orbit = 1.2                     # orbit line width
        self.orbit_radius = 1.42
        self.orbit_incline = 14.0
        self.satellites = (40.0, 145.0)      # positions on the orbit, degrees
        self.atmosphere = 0.35
        self.edge = 0.0                      # opacity of a dark outline (icons on light backgrounds)
        self.orbit_edge = 0.0                # opacity of a dark line under the orbit
        for k, v in kw.items():
            if not hasattr(self, k):
                raise AttributeError(k)
            setattr(self, k, v)


SEA_DARK = rgb("#031a5e")
SEA_MID = rgb("#0b4fc0")
SEA_LIGHT = rgb("#5fb4ff")
GRID = rgb("#7cc8ff")
WHITE = (1.0, 1.0, 1.0)
ORBIT = rgb("#7fdcff")
NODE_HALO = rgb("#48d8ff")
EDGE = rgb("#001040")

# Network nodes as seen on the face of the globe (unit disc, y up) and the links between them.
NODES = [(-0.55, 0.45), (0.20, 0.64), (-0.05, 0.05), (-0.72, -0.16), (0.56, 0.06), (-0.30, -0.62),
         (0.38, -0.56), (0.78, 0.46)]
LINKS = [(0, 1), (0, 2), (1, 2), (2, 4), (4, 7), (1, 4), (2, 3), (3, 5), (2, 5), (5, 6), (4, 6), (0, 3)]


def limb_fade(g, opacity):
    """Opacity that thins out towards the globe's edge, where the grid lines crowd together."""
    def fade(x, y):
        q = ((x - g.cx) ** 2 + (y - g.cy) ** 2) / (g.r * g.r)
        return opacity * (0.35 + 0.65 * math.sqrt(max(0.0, 1.0 - q)))
    return fade


def draw_mark(cv, g, st):
    """Draws the globe mark g with style st onto canvas cv."""
    w, h = cv.w, cv.h

    def stroke(runs, width, color, opacity):
        if not runs:
            return
        f = Field(w, h)
        for run in runs:
            f.polyline(run, width)
        cv.fill(f, color, opacity)

    orbit_front, orbit_back = g.split(g.orbit(st.orbit_radius, st.orbit_incline))
    stroke(orbit_back, st.orbit, ORBIT, 0.45)

    if st.atmosphere:
        cv.glow(g.cx, g.cy, g.r * 1.28, rgb("#2a8cff"), st.atmosphere)

    cv.fill(Field(w, h).circle(g.cx, g.cy, g.r), g.sphere_shader(SEA_DARK, SEA_MID, SEA_LIGHT))

    # Grid: the far side faintly, as if seen through a glass sphere, then the near side.
    back_runs, front_runs = [], []
    for lat in st.grid_lat:
        f, b = g.split(g.latitude(lat))
        front_runs += f
        back_runs += b
    for lon in st.grid_lon:
        f, b = g.split(g.meridian(lon) + g.meridian(lon + 180)[::-1])
        front_runs += f
        back_runs += b
    inside = Field(w, h).circle(g.cx, g.cy, g.r - st.line * 0.5)
    for runs, opacity in ((back_runs, st.back_opacity), (front_runs, st.grid_opacity)):
        if opacity > 0.0 and runs:
            f = Field(w, h)
            for run in runs:
                f.polyline(run, st.line)
            cv.fill(f.intersect(inside), GRID, limb_fade(g, opacity))

    # Rim light: a thin bright edge that separates the globe from the dark background.
    cv.fill(Field(w, h).ring(g.cx, g.cy, g.r - 0.7, 1.0), rgb("#bff4ff"), 0.3)
    if st.edge:
        cv.fill(Field(w, h).ring(g.cx, g.cy, g.r, 1.0), EDGE, st.edge)

    if st.nodes:
        units = [g.facing(u, v) for u, v in st.nodes]
        runs = []
        for a, b in st.links:
            f, _ = g.split(g.arc(units[a], units[b], st.lift), world=False)
            runs += f
        stroke(runs, st.link, WHITE, 0.85)
        for k, u in enumerate(units):
            sx, sy, _ = g.screen(*u)
            size = st.node * (1.3 if k == 2 else 1.0)
            if st.halo:
                cv.glow(sx, sy, size * 3.4, NODE_HALO, 0.7 * st.halo)
            cv.fill(Field(w, h).circle(sx, sy, size), WHITE)

    if st.orbit_edge:
        stroke(orbit_front, st.orbit + 1.4, EDGE, st.orbit_edge)
    stroke(orbit_front, st.orbit, ORBIT, 0.95)
    for ang in st.satellites:
        sx, sy, z = g.screen(*g.rotate(*g.orbit_point(st.orbit_radius, st.orbit_incline, ang)))
        if z < 0.0:
            continue
        if st.halo:
            cv.glow(sx, sy, st.node * 4.0, NODE_HALO, 0.8 * st.halo)
        cv.fill(Field(w, h).circle(sx, sy, st.node * 1.15), WHITE)


# ---------------------------------------------------------------------------------------------------
# The pictures.

def background_shader(height, top, bottom, spot, spot_x, spot_y, spot_r):
    """A vertical gradient, lightened round a spot behind the globe."""
    def shade(x, y):
        c = mix(top, bottom, y / height)
        t = 1.0 - math.hypot(x - spot_x, y - spot_y) / spot_r
        if t > 0.0:
            c = mix(c, spot, t * t)
        return c
    return shade


def draw_mesh(cv, points, links, opacity):
    """Faint background network: thin links and small dots."""
    f = Field(cv.w, cv.h)
    for a, b in links:
        f.segment(points[a][0], points[a][1], points[b][0], points[b][1], 0.8)
    cv.fill(f, GRID, opacity)
    d = Field(cv.w, cv.h)
    for x, y in points:
        d.circle(x, y, 1.1)
    cv.fill(d, GRID, opacity * 2.2)


def draw_frame(cv):
    """A thin light edge with a darker line inside, so the picture sits on the window like a card."""
    def band(inset):
        f = Field(cv.w, cv.h).rect(inset, inset, cv.w - inset, cv.h - inset)
        return f.subtract(Field(cv.w, cv.h).rect(inset + 1, inset + 1, cv.w - inset - 1, cv.h - inset - 1))

    cv.fill(band(0), rgb("#6fb6ff"), 0.9)
    cv.fill(band(1), rgb("#000a30"), 0.6)


def main_picture():
    w, h = 250, 149
    cv = Canvas(w, h, background_shader(h, rgb("#0a2a8c"), rgb("#020c42"), rgb("#1b55c8"), 125, 70, 130))
    pts = [(14, 20), (40, 8), (30, 44), (8, 70), (22, 110), (50, 134), (12, 140),
           (236, 16), (214, 36), (242, 62), (226, 104), (244, 132), (200, 138), (190, 10)]
    links = [(0, 1), (0, 2), (1, 2), (2, 3), (3, 4), (4, 5), (4, 6), (5, 6),
             (7, 8), (8, 9), (9, 10), (10, 11), (10, 12), (11, 12), (7, 13), (8, 13)]
    draw_mesh(cv, pts, links, 0.16)
    g = Globe(125, 74, 50, tilt_deg=24, spin_deg=20, roll_deg=-12)
    draw_mark(cv, g, MarkStyle(orbit_radius=1.95, orbit_incline=12.0, satellites=(25.0, 150.0)))
    draw_frame(cv)
    return cv


def check_badge(cv, cx, cy, r):
    """A green disc with a white tick, as the finished-setup sign."""
    cv.glow(cx, cy + r * 0.12, r * 1.5, (0.0, 0.0, 0.05), 0.55)
    border = Field(cv.w, cv.h).circle(cx, cy, r)
    cv.fill(border, WHITE)
    disc = Field(cv.w, cv.h).circle(cx, cy, r - 2.0)
    top, bottom = rgb("#5ee07a"), rgb("#0b8a2c")
    cv.fill(disc, lambda x, y: mix(top, bottom, clamp01((y - (cy - r)) / (2 * r))))
    s = r / 20.0
    tick = Field(cv.w, cv.h).polyline([(cx - 9 * s, cy + 0.5 * s), (cx - 2.5 * s, cy + 7 * s),
                                       (cx + 10 * s, cy - 6.5 * s)], 4.6 * s)
    cv.fill(tick, WHITE)


def dialog_picture():
    w, h = 118, 180
    cv = Canvas(w, h, background_shader(h, rgb("#0a2a8c"), rgb("#020c42"), rgb("#1b55c8"), 59, 66, 90))
    pts = [(10, 124), (30, 146), (14, 168), (52, 170), (98, 8), (110, 34), (84, 18), (8, 14), (26, 6)]
    links = [(0, 1), (1, 2), (1, 3), (2, 3), (4, 5), (4, 6), (5, 6), (7, 8)]
    draw_mesh(cv, pts, links, 0.16)
    g = Globe(59, 66, 36, tilt_deg=24, spin_deg=20, roll_deg=-12)
    draw_mark(cv, g, MarkStyle(orbit_radius=1.5, orbit_incline=14.0, node=1.8, satellites=(150.0,)))
    check_badge(cv, 82, 136, 24)
    draw_frame(cv)
    return cv


ICON_NODES = [(-0.50, 0.40), (0.30, 0.58), (0.04, -0.06), (-0.40, -0.58), (0.62, -0.26)]
ICON_LINKS = [(0, 1), (0, 2), (1, 2), (2, 3), (2, 4), (1, 4)]


def icon_image(size):
    """The mark on a transparent square; fewer details as the size shrinks."""
    cv = Canvas(size, size)
    c = size / 2.0
    common = dict(orbit_incline=16.0, atmosphere=0.0, edge=0.6, orbit_edge=0.55, back_opacity=0.0)
    if size >= 48:
        g = Globe(c, c, size * 0.32, tilt_deg=24, spin_deg=20, roll_deg=-14)
        st = MarkStyle(node=1.7, link=1.2, orbit=1.6, orbit_radius=1.4, grid_opacity=0.35,
                       nodes=ICON_NODES, links=ICON_LINKS, halo=0.4, satellites=(150.0,), **common)
    elif size >= 32:
        g = Globe(c, c, size * 0.33, tilt_deg=24, spin_deg=20, roll_deg=-14)
        st = MarkStyle(grid_lat=(-45, 0, 45), grid_lon=range(0, 180, 45), node=1.4, link=1.1, orbit=1.4,
                       orbit_radius=1.38, grid_opacity=0.35, nodes=[(-0.45, 0.35), (0.42, 0.45), (0.0, -0.45)],
                       links=[(0, 1), (1, 2), (2, 0)], lift=0.05, halo=0.3, satellites=(150.0,), **common)
    else:
        g = Globe(c, c, size * 0.36, tilt_deg=24, spin_deg=20, roll_deg=-14)
        st = MarkStyle(grid_lat=(0,), grid_lon=(0,), grid_opacity=0.45, nodes=(), orbit=1.2,
                       orbit_radius=1.2, halo=0.0, satellites=(), **common)
    draw_mark(cv, g, st)
    return cv


# ---------------------------------------------------------------------------------------------------
# Button glyphs: 16 x 16 pixel drawings in the 16-colour VGA palette.

VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
       (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
       (255, 0, 255), (0, 255, 255), (255, 255, 255)]
TRANSPARENT = 13  # magenta: the button draws the pixels of this colour in its face colour

# One letter per palette entry: k black, r maroon, g green, o olive, n navy, p purple, t teal, s silver,
# d dark grey, R red, G lime, Y yellow, B blue, . transparent, A aqua, W white.
GLYPH_KEYS = {'k': 0, 'r': 1, 'g': 2, 'o': 3, 'n': 4, 'p': 5, 't': 6, 's': 7, 'd': 8, 'R': 9, 'G': 10,
              'Y': 11, 'B': 12, '.': 13, 'A': 14, 'W': 15}

GLYPH_INSTALL = """
.....kkkkkk.....
.....kGGGgk.....
.....kGGGgk.....
.....kGGGgk.....
..kkkkGGGgkkkk..
...kGGGGGgggk...
....kGGGGggk....
.....kGGggk.....
......kGgk......
.......kk.......
................
.kkkkkkkkkkkkkk.
.kWWWWWWWWWWWWk.
.kssssssssGsGsk.
.kddddddddddddk.
.kkkkkkkkkkkkkk.
"""

GLYPH_UPDATE = """
................
.....kkkkkk.....
...kkBBBBBBkk...
..kBBBBBBBBBBk..
..kBBBkkkkBBBk..
.kBBBk....kBBBkk
..kkk....kBBBBBB
.kBBk.....kBBBBk
kBBBBk.....kBBk.
BBBBBBk....kkk..
kkBBBk....kBBBk.
..kBBBkkkkBBBk..
..kBBBBBBBBBBk..
...kkBBBBBBkk...
.....kkkkkk.....
................
"""

GLYPH_EXIT = """
................
..rrr......rrr..
.rRRRr....rRRRr.
.rRRRRr..rRRRRr.
..rRRRRrrRRRRr..
...rRRRRRRRRr...
....rRRRRRRr....
.....rRRRRr.....
.....rRRRRr.....
....rRRRRRRr....
...rRRRRRRRRr...
..rRRRRrrRRRRr..
.rRRRRr..rRRRRr.
.rRRRr....rRRRr.
..rrr......rrr..
................
"""

GLYPH_FINISH = """
................
.............gg.
............gGGg
...........gGGGg
..........gGGGg.
.........gGGGg..
.gg.....gGGGg...
gGGg...gGGGg....
gGGGg.gGGGg.....
.gGGGgGGGg......
..gGGGGGg.......
...gGGGg........
....gGg.........
.....g..........
................
................
"""


def parse_glyph(text):
    rows = [r for r in text.strip('\n').split('\n')]
    if len(rows) != 16 or any(len(r) != 16 for r in rows):
        raise ValueError("a glyph is 16 rows of 16 characters")
    return [[GLYPH_KEYS[c] for c in r] for r in rows]


def disabled_frame(normal):
    """The greyed look Windows gives a disabled button: dark pixels become grey with a white shadow."""
    light = {TRANSPARENT, 15, 7}
    out = [[TRANSPARENT] * 16 for _ in range(16)]
    ink = [[normal[y][x] not in light for x in range(16)] for y in range(16)]
    for y in range(16):
        for x in range(16):
            if ink[y][x] and x + 1 < 16 and y + 1 < 16:
                out[y + 1][x + 1] = 15
    for y in range(16):
        for x in range(16):
            if ink[y][x]:
                out[y][x] = 8
    return out


def glyph_strip(text):
    normal = parse_glyph(text)
    disabled = disabled_frame(normal)
    return [normal[y] + disabled[y] for y in range(16)]


# ---------------------------------------------------------------------------------------------------
# Palette reduction for the 8-bit pictures.

def median_cut(counts, n):
    """Splits the colour cube into n boxes, always the one with the largest weighted spread first."""
    def spread(box):
        total = sum(c for _, c in box)
        ranges = [max(col[i] for col, _ in box) - min(col[i] for col, _ in box) for i in range(3)]
        return max(ranges) ** 2 * total, ranges

    boxes = [sorted(counts.items())]
    while len(boxes) < n:
        best = None
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            score, ranges = spread(box)
            if best is None or score > best[0]:
                best = (score, i, ranges)
        if best is None or best[0] == 0:
            break
        _, i, ranges = best
        box = boxes.pop(i)
        ch = ranges.index(max(ranges))
        box.sort(key=lambda e: (e[0][ch], e[0]))
        total = sum(c for _, c in box)
        acc = 0
        cut = 1
        for k, (_, c) in enumerate(box):
            acc += c
            if acc >= total / 2:
                cut = min(max(k + 1, 1), len(box) - 1)
                break
        boxes.append(box[:cut])
        boxes.append(box[cut:])
    return [mean_colour(box) for box in boxes]


def mean_colour(entries):
    total = sum(c for _, c in entries)
    return tuple(sum(col[i] * c for col, c in entries) / total for i in range(3))


def nearest(palette, col):
    best = 0
    bd = FAR
    r, g, b = col
    for i, (pr, pg, pb) in enumerate(palette):
        d = (pr - r) ** 2 * 3 + (pg - g) ** 2 * 4 + (pb - b) ** 2 * 2
        if d < bd:
            bd = d
            best = i
    return best


def quantise(pixels, n=256, passes=4):
    """Returns (palette of n (r, g, b) ints, index per pixel)."""
    counts = Counter(pixels)
    palette = median_cut(counts, n)
    for _ in range(passes):
        groups = [[] for _ in palette]
        for col, c in counts.items():
            groups[nearest(palette, col)].append((col, c))
        palette = [mean_colour(g) if g else palette[i] for i, g in enumerate(groups)]
    palette = [tuple(int(round(v)) for v in p) for p in palette]
    # Keep the palette in a stable, readable order: dark to light.
    palette = sorted(set(palette), key=lambda p: (p[0] * 3 + p[1] * 6 + p[2], p))
    index = {col: nearest(palette, col) for col in counts}
    palette += [(0, 0, 0)] * (n - len(palette))
    return palette, [index[p] for p in pixels]


# ---------------------------------------------------------------------------------------------------
# File writers.

def rle8_row(row):
    """One row in BI_RLE8 codes: runs of three or more as runs, the pixels between them as they are."""
    out = bytearray()
    literal = []

    def flush():
        for k in range(0, len(literal), 255):
            chunk = literal[k:k + 255]
            if len(chunk) >= 3:
                out.extend(bytes((0, len(chunk))) + bytes(chunk) + (b'\0' if len(chunk) % 2 else b''))
            else:
                for v in chunk:
                    out.extend((1, v))
        del literal[:]

    i = 0
    while i < len(row):
        j = i
        while j < len(row) and j - i < 255 and row[j] == row[i]:
            j += 1
        if j - i >= 3:
            flush()
            out.extend((j - i, row[i]))
        else:
            literal.extend(row[i:j])
        i = j
    flush()
    return out


def rle8_decode(data, width, height):
    """Rows from the top, as rle8_row's caller gave them: the check that the codes say what was meant."""
    rows, row, at = [], [], 0
    while True:
        first, second = data[at], data[at + 1]
        at += 2
        if first:
            row += [second] * first
        elif second in (0, 1):
            rows.append(row)
            row = []
            if second == 1:
                break
        else:
            row += list(data[at:at + second])
            at += second + (second & 1)
    return [v for r in reversed(rows) for v in r]


def bmp_bytes(width, height, bits, palette, indices, rle=False):
    """A bottom-up BITMAPINFOHEADER bitmap with a palette; indices run row by row from the top. With rle (8
    bits only) run-length coded: setup.exe decodes its pictures itself (toolkit/Graphics.cpp)."""
    per_byte = 8 // bits
    row_bytes = ((width * bits + 31) // 32) * 4
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = indices[y * width:(y + 1) * width]
        if rle:
            data += rle8_row(row) + (b'\0\0' if y else b'\0\1')
            continue
        packed = bytearray()
        for x in range(0, width, per_byte):
            v = 0
            for k in range(per_byte):
                v = (v << bits) | (row[x + k] if x + k < width else 0)
            packed.append(v)
        packed += b'\0' * (row_bytes - len(packed))
        data += packed
    if rle and rle8_decode(data, width, height) != list(indices):
        raise SystemExit('the run-length codes do not give the picture back')
    colours = 1 << bits
    pal = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in palette[:colours])
    pal += b'\0' * (4 * colours - len(pal))
    offset = 14 + 40 + len(pal)
    header = struct.pack('<2sIHHI', b'BM', offset + len(data), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 1 if rle else 0, len(data), 3780, 3780, colours,
                       0)
    return header + info + pal + bytes(data)


def ico_bytes(images):
    """An icon file from (size, rgba8 pixels) pairs: 32-bit BGRA images with an AND mask each."""
    blobs = []
    for size, px in images:
        xor = bytearray()
        for y in range(size - 1, -1, -1):
            for r, g, b, a in px[y * size:(y + 1) * size]:
                xor += bytes((b, g, r, a))
        mask_row = ((size + 31) // 32) * 4
        andm = bytearray()
        for y in range(size - 1, -1, -1):
            bitsrow = bytearray(mask_row)
            for x in range(size):
                if px[y * size + x][3] == 0:
                    bitsrow[x // 8] |= 0x80 >> (x % 8)
            andm += bitsrow
        info = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, len(xor) + len(andm), 0, 0, 0, 0)
        blobs.append((size, info + bytes(xor) + bytes(andm)))
    out = bytearray(struct.pack('<HHH', 0, 1, len(blobs)))
    offset = 6 + 16 * len(blobs)
    for size, blob in blobs:
        dim = size if size < 256 else 0
        out += struct.pack('<BBBBHHII', dim, dim, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    for _, blob in blobs:
        out += blob
    return bytes(out)


def png_bytes(width, height, pixels):
    """An 8-bit RGB PNG, for the previews."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for p in pixels[y * width:(y + 1) * width]:
            raw += bytes(p[:3])

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b''))


def scaled(width, height, pixels, factor):
    out = []
    for y in range(height * factor):
        row = pixels[(y // factor) * width:(y // factor + 1) * width]
        for p in row:
            out.extend([p] * factor)
    return out


def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)


# ---------------------------------------------------------------------------------------------------

def build(out_dir):
    """Renders everything; returns what the previews need."""
    made = {}
    for name, make in (('main', main_picture), ('dialog', dialog_picture)):
        cv = make()
        palette, idx = quantise(cv.rgb8())
        write(os.path.join(out_dir, name + '.bmp'), bmp_bytes(cv.w, cv.h, 8, palette, idx, rle=True))
        made[name] = (cv.w, cv.h, [palette[i] for i in idx])

    for name, text in (('install', GLYPH_INSTALL), ('update', GLYPH_UPDATE), ('exit', GLYPH_EXIT),
                       ('finish', GLYPH_FINISH)):
        strip = glyph_strip(text)
        flat = [v for row in strip for v in row]
        write(os.path.join(out_dir, 'glyph_%s.bmp' % name), bmp_bytes(32, 16, 4, VGA, flat))
        made['glyph_' + name] = flat

    icons = [(s, icon_image(s).rgba8()) for s in (16, 32, 48)]
    write(os.path.join(out_dir, 'setup.ico'), ico_bytes(icons))
    made['icons'] = icons
    return made


def write_previews(made, preview_dir, factor):
    os.makedirs(preview_dir, exist_ok=True)
    for name in ('main', 'dialog'):
        w, h, px = made[name]
        write(os.path.join(preview_dir, name + '.png'), png_bytes(w * factor, h * factor, scaled(w, h, px, factor)))

    # main.bmp where the main window shows it, on the window's 16-band blue-to-navy background.
    w, h, px = made['main']
    ww, wh = 808, 531
    mock = []
    for y in range(wh):
        band = min(15, y * 16 // wh)
        blue = int(255 - (255 - 128) * band / 15)
        mock.extend([(0, 0, blue)] * ww)
    for y in range(h):
        for x in range(w):
            mock[(184 + y) * ww + 496 + x] = px[y * w + x]
    write(os.path.join(preview_dir, 'window_mock.png'), png_bytes(ww, wh, mock))

    # Glyphs on a button face, normal and disabled side by side, and all four stacked.
    face = (192, 192, 192)
    sheet = []
    for name in ('install', 'update', 'exit', 'finish'):
        flat = made['glyph_' + name]
        rows = [[face if v == TRANSPARENT else VGA[v] for v in flat[y * 32:(y + 1) * 32]] for y in range(16)]
        for row in rows:
            sheet.extend([face] * 4 + row + [face] * 4)
        sheet.extend([face] * 40 * 2)
    sh = len(sheet) // 40
    write(os.path.join(preview_dir, 'glyphs.png'), png_bytes(40 * factor * 2, sh * factor * 2,
                                                             scaled(40, sh, sheet, factor * 2)))

    # Icons composited on white, on the button face and on navy.
    for size, px in made['icons']:
        strip = []
        for y in range(size):
            for bg in ((255, 255, 255), face, (0, 0, 128)):
                for r, g, b, a in px[y * size:(y + 1) * size]:
                    t = a / 255.0
                    strip.append(tuple(int(round(c * t + k * (1 - t))) for c, k in zip((r, g, b), bg)))
        f = max(1, (factor * 48) // size)
        write(os.path.join(preview_dir, 'icon%d.png' % size),
              png_bytes(3 * size * f, size * f, scaled(3 * size, size, strip, f)))


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--out', default=here,
                    help='folder for the .bmp and .ico files')
    ap.add_argument('--preview', help='also write enlarged PNG renderings into this folder')
    ap.add_argument('--scale', type=int, default=4, help='enlargement of the previews')
    args = ap.parse_args(argv)
    os.makedirs(args.out, exist_ok=True)
    made = build(args.out)
    if args.preview:
        write_previews(made, args.preview, args.scale)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
