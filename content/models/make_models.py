# Builds the game's models and writes them as glTF binaries next to this
# script. Run with Debian's Blender (only needed to change a model; the
# .glb files are committed):
#   blender -b --factory-startup --python content/models/make_models.py [-- NAME ...]
#
# Coordinates below are the game's: x to the right, y up, z forward, metres.
# Material names carry meaning for the renderer:
#   paint*  the colour is multiplied by the mesh renderer's colour (tintable)
#   glass*  drawn see-through (its alpha)
#   lamp*   glows (ignores the light)
import math
import os
import sys

import bpy

HERE = os.path.dirname(os.path.abspath(__file__))


def G(x, y, z):
    """Game coordinates to Blender's (Z up, -Y forward after export)."""
    return (x, -z, y)


def hexrgb(h, a=1.0):
    h = h.lstrip('#')
    return (int(h[0:2], 16) / 255.0, int(h[2:4], 16) / 255.0, int(h[4:6], 16) / 255.0, a)


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    _mats.clear()


_mats = {}


def mat(name, color, alpha=1.0, metallic=0.0, rough=0.6):
    key = (name, color, alpha)
    if key in _mats:
        return _mats[key]
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    b = m.node_tree.nodes['Principled BSDF']
    b.inputs['Base Color'].default_value = hexrgb(color)
    b.inputs['Metallic'].default_value = metallic
    b.inputs['Roughness'].default_value = rough
    if alpha < 1.0:
        b.inputs['Alpha'].default_value = alpha
        m.blend_method = 'BLEND'
    if name.startswith('lamp'):
        b.inputs['Emission'].default_value = hexrgb(color)
        b.inputs['Emission Strength'].default_value = 1.0
    _mats[key] = m
    return m


def _finish(o, m, bevel, smooth):
    o.data.materials.append(m)
    bpy.ops.object.transform_apply(location=False, rotation=False, scale=True)
    if bevel > 0:
        mod = o.modifiers.new('bevel', 'BEVEL')
        mod.width = bevel
        mod.segments = 2
        mod.limit_method = 'ANGLE'
    if smooth:
        bpy.ops.object.shade_smooth()
        o.data.use_auto_smooth = True
        o.data.auto_smooth_angle = math.radians(40)
    return o


def box(size, pos, m, bevel=0.0, rot=(0, 0, 0), twist_first=False):
    """size (width x, height y, length z); rot in degrees about game x, y, z
    (x first; with twist_first the turn about y comes first)."""
    bpy.ops.mesh.primitive_cube_add(size=1, location=G(*pos))
    o = bpy.context.active_object
    o.scale = (size[0], size[2], size[1])
    if twist_first:
        o.rotation_mode = 'ZYX'
    o.rotation_euler = (math.radians(rot[0]), math.radians(-rot[2]), math.radians(rot[1]))
    return _finish(o, m, bevel, bevel > 0)


def cyl(radius, length, pos, m, axis='y', verts=16, bevel=0.0, rot=None, radius2=None):
    """A cylinder (a cone frustum with radius2) along a game axis."""
    if radius2 is None:
        bpy.ops.mesh.primitive_cylinder_add(vertices=verts, radius=radius, depth=length, location=G(*pos))
    else:
        bpy.ops.mesh.primitive_cone_add(vertices=verts, radius1=radius, radius2=radius2, depth=length, location=G(*pos))
    o = bpy.context.active_object
    if rot is not None:
        o.rotation_euler = (math.radians(rot[0]), math.radians(-rot[2]), math.radians(rot[1]))
    elif axis == 'x':
        o.rotation_euler = (0, math.radians(90), 0)
    elif axis == 'z':
        o.rotation_euler = (math.radians(90), 0, 0)
    return _finish(o, m, bevel, True)


def sphere(radius, pos, m, scale=(1, 1, 1), segs=12):
    bpy.ops.mesh.primitive_uv_sphere_add(segments=segs, ring_count=max(6, segs // 2), radius=radius, location=G(*pos))
    o = bpy.context.active_object
    o.scale = (scale[0], scale[2], scale[1])
    return _finish(o, m, 0, True)


def export(name):
    path = os.path.join(HERE, name + '.glb')
    bpy.ops.object.select_all(action='SELECT')
    bpy.ops.export_scene.gltf(filepath=path, export_format='GLB', export_apply=True, export_materials='EXPORT',
                              export_texcoords=True, export_normals=True, export_yup=True,
                              export_extras=False, export_cameras=False, export_lights=False)
    print('wrote', path)


# --- Wheels: radius 0.5, width 1 along x (the object's scale gives the size).

def tyre(x0, width, lugs, rim_color, hub=True):
    rubber = mat('tyre', '#1d1d1b', rough=0.9)
    rim = mat('rim', rim_color, metallic=0.3, rough=0.4)
    # A squashed torus: round shoulders, a hole for the rim.
    bpy.ops.mesh.primitive_torus_add(major_segments=28, minor_segments=10, major_radius=0.34, minor_radius=0.115,
                                     location=G(x0, 0, 0))
    o = bpy.context.active_object
    o.rotation_euler = (0, math.radians(90), 0)
    o.scale = (1.0, 1.0, width / 0.23 * 0.96)
    _finish(o, rubber, 0, True)
    # Chevron lugs, alternating from each shoulder towards the middle.
    for i in range(lugs):
        a = 2 * math.pi * i / lugs
        for side in (-1, 1):
            aa = a + (math.pi / lugs if side > 0 else 0)
            r = 0.445
            y, z = r * math.cos(aa), r * math.sin(aa)
            lx = x0 + side * width * 0.24
            box((width * 0.46, 0.075, 0.09), (lx, y, z), rubber, rot=(math.degrees(aa), side * 28, 0), twist_first=True)
    # Rim: a dished disc with a hub and bolts.
    cyl(0.26, width * 0.78, (x0, 0, 0), rim, axis='x', verts=20)
    if hub:
        cyl(0.1, width * 0.9, (x0, 0, 0), mat('hub', '#3a3a3a', metallic=0.5), axis='x', verts=10)


def make_wheel(name, rim_color, lugs, dual=False):
    reset()
    if dual:
        tyre(-0.26, 0.47, lugs, rim_color)
        tyre(0.26, 0.47, lugs, rim_color)
    else:
        tyre(0.0, 1.0, lugs, rim_color)
    export(name)


# --- Tractors, in the tractor's own frame (its root): wheels as the
# prefabs place them (rear at z -0.6, radius 0.65; front at z 1.35,
# radius 0.4), hitch at the back at z -2.1, headlights near z 2.1.

def cab(paint, trim, z0, z1, floor, roof, half, glass_tint='#9cc3d6', posts=0.07):
    glass = mat('glass', glass_tint, alpha=0.35, rough=0.1)
    frame = paint if trim is None else mat('cabframe', trim)
    zc, lz = (z0 + z1) / 2, (z1 - z0)
    h = roof - floor
    for sx in (-1, 1):
        for zz in (z0, z1):
            box((posts, h, posts), (sx * half, floor + h / 2, zz), frame, bevel=0.015)
    # Roof, slightly overhanging, and a darker band under it.
    box((half * 2 + 0.22, 0.12, lz + 0.3), (0, roof + 0.06, zc), frame, bevel=0.04)
    box((half * 2 + 0.08, 0.06, lz + 0.14), (0, roof - 0.02, zc), mat('dark', '#2a2a2a'))
    # Glass on four sides.
    box((0.02, h - 0.05, lz - posts), (-half, floor + h / 2, zc), glass)
    box((0.02, h - 0.05, lz - posts), (half, floor + h / 2, zc), glass)
    box((half * 2 - posts, h - 0.05, 0.02), (0, floor + h / 2, z1), glass)
    box((half * 2 - posts, h - 0.05, 0.02), (0, floor + h / 2, z0), glass)
    # Floor plate, seat and steering wheel.
    box((half * 2, 0.08, lz), (0, floor, zc), mat('dark', '#2a2a2a'))
    box((0.5, 0.12, 0.45), (0, floor + 0.35, z0 + 0.35), mat('seat', '#222222'), bevel=0.03)
    box((0.5, 0.5, 0.1), (0, floor + 0.62, z0 + 0.14), mat('seat', '#222222'), bevel=0.03)
    bpy.ops.mesh.primitive_torus_add(major_segments=14, minor_segments=4, major_radius=0.17, minor_radius=0.02,
                                     location=G(0, floor + 0.8, z1 - 0.35))
    o = bpy.context.active_object
    o.rotation_euler = (math.radians(-35), 0, 0)
    _finish(o, mat('dark', '#2a2a2a'), 0, True)
    # Mirrors on arms.
    for sx in (-1, 1):
        box((0.3, 0.03, 0.03), (sx * (half + 0.15), roof - 0.15, z1), frame)
        box((0.04, 0.22, 0.14), (sx * (half + 0.3), roof - 0.25, z1), mat('dark', '#2a2a2a'), bevel=0.01)


def fenders(paint, z, radius, x_in, x_out, top):
    m = paint
    steps = 7
    for i in range(steps):
        a = math.radians(-15 + 150 * i / (steps - 1))  # from the front, over the top, to the back
        y = top - radius + (radius + 0.1) * math.sin(a)
        zz = z + (radius + 0.1) * math.cos(a)
        box((x_out - x_in, 0.05, 0.36), ((x_in + x_out) / 2, y, zz), m, rot=(-(math.degrees(a) + 90), 0, 0))
    for sx in (-1, 1):
        pass


def tractor_common(p):
    paint = mat('paint_body', p['hood'], metallic=0.2, rough=0.35)
    dark = mat('dark', '#2a2a2a', rough=0.8)
    steel = mat('steel', '#8c8c8c', metallic=0.6, rough=0.4)
    black = mat('black', '#161616')
    chrome = mat('chrome', '#c9c9c9', metallic=0.9, rough=0.2)
    lamp = mat('lamp', '#fff3c4')
    red = mat('lamp_red', '#d01a12')
    amber = mat('lamp_amber', '#ff9a1a')
    bonnet = paint

    # Frame rails and the engine block under the hood.
    box((0.7, 0.35, 3.3), (0, 0.72, 0.25), dark, bevel=0.03)
    box((0.85, 0.5, p['hood_len'] - 0.3), (0, 0.95, p['hood_z']), dark, bevel=0.04)
    # Hood: tapered towards the front with a rounded top.
    hz, hl, hw, hh = p['hood_z'], p['hood_len'], p['hood_w'], p['hood_h']
    box((hw, hh, hl), (0, 0.95 + hh / 2, hz), bonnet, bevel=p.get('hood_round', 0.1))
    # Grille and its slats at the nose.
    nose = hz + hl / 2
    box((hw * 0.84, hh * 0.8, 0.04), (0, 0.95 + hh * 0.48, nose + 0.005), black)
    for k in range(p.get('slats', 5)):
        y = 0.95 + hh * (0.18 + 0.62 * k / max(1, p.get('slats', 5) - 1))
        box((hw * 0.86, 0.035, 0.05), (0, y, nose + 0.02), steel)
    # Headlights in the grille (where the lamps of the prefab shine from).
    for sx in (-1, 1):
        if p.get('round_lamps'):
            cyl(0.09, 0.06, (sx * hw * 0.3, 1.2, nose + 0.03), lamp, axis='z', verts=12)
            cyl(0.11, 0.04, (sx * hw * 0.3, 1.2, nose + 0.01), chrome, axis='z', verts=12)
        else:
            box((0.22, 0.1, 0.05), (sx * hw * 0.32, 1.2, nose + 0.03), lamp, bevel=0.01)
        # Work lamps on the roof corners, front and back.
        box((0.16, 0.1, 0.08), (sx * (p['cab_half'] - 0.05), p['roof'] + 0.18, p['cab_z1'] + 0.1), lamp, bevel=0.01)
        box((0.14, 0.1, 0.06), (sx * (p['cab_half'] - 0.05), p['roof'] + 0.18, p['cab_z0'] - 0.1), lamp, bevel=0.01)
        # Tail lamps on the back of the fenders.
        box((0.12, 0.12, 0.05), (sx * 1.05, 1.15, -1.32), red, bevel=0.01)
    # Exhaust: a stack beside the hood with a dark pipe and a bent cap.
    for ex in p['exhaust']:
        ez = hz + hl * 0.28
        top = p['exhaust_top']
        cyl(0.055, top - 1.3, (ex, 1.3 + (top - 1.3) / 2, ez), chrome if p.get('chrome_exhaust') else black, verts=10)
        cyl(0.075, 0.35, (ex, 1.3 + 0.4, ez), steel, verts=10)
        cyl(0.055, 0.12, (ex, top + 0.02, ez - 0.03), black, verts=10, rot=(-30, 0, 0))
    # Air intake behind the hood on the other side.
    if p.get('intake'):
        cyl(0.09, 0.6, (-p['exhaust'][0], 1.55 + p['hood_h'] / 2, hz - hl * 0.3), dark, verts=10)
    # Cab, fenders over the rear wheels, steps.
    cab(paint, p.get('cab_color'), p['cab_z0'], p['cab_z1'], p['floor'], p['roof'], p['cab_half'])
    for sx in (-1, 1):
        x_in, x_out = sx * 0.68, sx * 1.22
        fenders(paint, -0.6, 0.65, min(x_in, x_out), max(x_in, x_out), 1.3)
        box((0.05, 0.9, 0.6), (sx * 0.7, 1.0, -0.6), paint, bevel=0.02)
        # Steps up to the door on the left.
        if sx < 0:
            for k in range(3):
                box((0.3, 0.03, 0.28), (sx * 0.72, 0.55 + 0.28 * k, p['cab_z1'] - 0.05), steel)
        # Front mudguards over the front wheels (row-crop style: on the stub axle).
        if p.get('front_guards'):
            box((0.42, 0.04, 0.7), (sx * 0.8, 0.86, 1.35), paint, bevel=0.02, rot=(0, 0, 0))
    # Front axle and a front weight pack or bumper.
    box((1.5, 0.14, 0.18), (0, 0.42, 1.35), dark)
    if p.get('weights'):
        # Slabs hung under the nose, their fronts just ahead of it.
        for k in range(p['weights']):
            box((0.1, 0.4, 0.4), (hw * 0.45 * (2 * k / (p['weights'] - 1) - 1), 0.68, nose - 0.1), dark, bevel=0.02)
        box((hw * 1.0, 0.1, 0.44), (0, 0.92, nose - 0.1), steel)
    # Hitch: drawbar, three-point arms and the top link at the back.
    box((0.16, 0.12, 0.6), (0, 0.55, -1.8), steel)
    cyl(0.05, 0.14, (0, 0.55, -2.08), steel, verts=10)
    for sx in (-1, 1):
        box((0.07, 0.07, 0.7), (sx * 0.35, 0.6, -1.65), dark, rot=(12, 0, 0))
    box((0.07, 0.07, 0.6), (0, 1.05, -1.55), dark, rot=(-15, 0, 0))
    box((1.0, 0.25, 0.2), (0, 0.9, -1.3), dark, bevel=0.03)
    # Beacon on the roof.
    if p.get('beacon'):
        cyl(0.07, 0.14, (0.3, p['roof'] + 0.2, (p['cab_z0'] + p['cab_z1']) / 2), amber, verts=10)


TRACTORS = {
    # Small and free: short round hood, round lamps, one stack.
    'tractor_sprout': dict(hood_z=1.05, hood_len=1.9, hood_w=0.95, hood_h=0.55, hood_round=0.16, slats=4,
                           round_lamps=True, exhaust=[0.3], exhaust_top=2.05, cab_z0=-1.15, cab_z1=0.1,
                           floor=1.3, roof=2.62, cab_half=0.64, front_guards=True),
    # Long rows: sloped hood, white cab, chrome stack.
    'tractor_meadowline': dict(hood_z=1.05, hood_len=2.05, hood_w=1.0, hood_h=0.62, hood_round=0.12, slats=5,
                               exhaust=[0.34], exhaust_top=2.35, chrome_exhaust=True, cab_z0=-1.2, cab_z1=0.15,
                               floor=1.3, roof=2.66, cab_half=0.68, cab_color='#eeeeee', front_guards=True),
    # Heavy tillage: long tall hood, yellow cab, weights and an intake.
    'tractor_ironfurrow': dict(hood_z=1.1, hood_len=2.2, hood_w=1.05, hood_h=0.72, hood_round=0.08, slats=6,
                               exhaust=[0.36], exhaust_top=2.55, intake=True, cab_z0=-1.25, cab_z1=0.2,
                               floor=1.35, roof=2.7, cab_half=0.72, cab_color='#f2c14e', weights=4),
    # The big one: square hood, dark cab, twin stacks, weights, a beacon.
    'tractor_highland': dict(hood_z=1.1, hood_len=2.25, hood_w=1.15, hood_h=0.8, hood_round=0.05, slats=7,
                             exhaust=[0.4, -0.4], exhaust_top=2.7, chrome_exhaust=True, cab_z0=-1.25, cab_z1=0.2,
                             floor=1.4, roof=2.8, cab_half=0.76, cab_color='#3a3a3a', weights=6, beacon=True),
}

TRACTOR_COLORS = {  # the hood colour, as the garage shows it
    'tractor_sprout': '#c0392b',
    'tractor_meadowline': '#2f6fb5',
    'tractor_ironfurrow': '#3f8f3a',
    'tractor_highland': '#e0a81c',
}

WHEELS = {
    'wheel_sprout_rear': ('#d9d9d9', 16, False), 'wheel_sprout_front': ('#d9d9d9', 12, False),
    'wheel_meadowline_rear': ('#f2f2f2', 18, False), 'wheel_meadowline_front': ('#f2f2f2', 14, False),
    'wheel_ironfurrow_rear': ('#f2c14e', 20, False), 'wheel_ironfurrow_front': ('#f2c14e', 14, False),
    'wheel_highland_rear': ('#e0a81c', 20, True), 'wheel_highland_front': ('#e0a81c', 16, False),
}


def make_tractor(name):
    reset()
    p = dict(TRACTORS[name])
    p['hood'] = TRACTOR_COLORS[name]
    tractor_common(p)
    export(name)


# --- The guidance arrow: lies flat on the ground pointing +z, 2 m long,
# 1.2 m across the head, 0.2 m thick, its paint tinted by the renderer's
# colour over a dark rim that keeps it readable on grass and soil.
def make_arrow():
    reset()
    paint = mat('paint_arrow', '#ffffff')
    rim = mat('arrow_rim', '#1a1a1a')
    for m, grow, y, h in ((rim, 0.08, 0.07, 0.14), (paint, 0.0, 0.12, 0.16)):
        box((0.46 + grow, h, 1.1 + grow), (0, y, -0.42), m, bevel=0.03)
        bpy.ops.mesh.primitive_cylinder_add(vertices=3, radius=0.62 + grow, depth=h, location=G(0, y, 0.38))
        o = bpy.context.active_object
        o.rotation_euler = (0, 0, math.radians(-90))
        o.scale = (1.0, 0.95, 1.0)
        _finish(o, m, 0.02, False)
    export('arrow')


# --- Implements, in the implement's frame: hitched 0.9 m ahead (+z), the
# ground about 0.5 m below; paint takes the implement's colour.
def implement_common(paint, steel, dark):
    box((2.6, 0.14, 0.16), (0, 0.15, 0), paint, bevel=0.02)          # main bar
    for sx in (-1, 1):                                               # A-frame to the hitch
        box((0.08, 0.08, 1.0), (sx * 0.3, 0.2, 0.45), steel, rot=(0, sx * -18, 0))
    box((0.14, 0.5, 0.1), (0, 0.4, 0.05), paint, bevel=0.02)         # headstock
    cyl(0.05, 0.3, (0, 0.22, 0.9), steel, axis='x', verts=8)         # the pin


def make_plough():
    reset()
    paint, steel, dark = mat('paint_frame', '#ffffff', metallic=0.2), mat('steel', '#9a9a9a', metallic=0.7, rough=0.3), mat('dark', '#2a2a2a')
    implement_common(paint, steel, dark)
    shine = mat('share', '#d0d0d0', metallic=0.9, rough=0.2)
    for i in range(3):
        x = -0.9 + 0.9 * i
        z = -0.25 * i + 0.2
        box((0.08, 0.55, 0.08), (x, -0.1, z), paint)                  # leg
        box((0.42, 0.36, 0.05), (x + 0.1, -0.4, z - 0.1), shine, rot=(25, -35, 25))  # mouldboard
        box((0.1, 0.05, 0.34), (x - 0.05, -0.55, z + 0.12), shine, rot=(0, -20, 0))   # share point
        cyl(0.18, 0.03, (x - 0.25, -0.35, z + 0.35), steel, axis='x', verts=14)      # coulter disc
    cyl(0.2, 0.12, (1.25, -0.32, -0.4), dark, axis='x', verts=14)     # depth wheel
    export('plough')


def make_seeder():
    reset()
    paint, steel, dark = mat('paint_frame', '#ffffff', metallic=0.2), mat('steel', '#9a9a9a', metallic=0.7, rough=0.3), mat('dark', '#2a2a2a')
    implement_common(paint, steel, dark)
    # Hopper: wider at the top, a lid.
    bpy.ops.mesh.primitive_cone_add(vertices=4, radius1=1.45, radius2=0.9, depth=0.6, location=G(0, 0.55, -0.1))
    o = bpy.context.active_object
    o.rotation_euler = (math.radians(180), 0, math.radians(45))
    o.scale = (1.0, 0.38, 1.0)
    _finish(o, paint, 0.02, False)
    box((2.1, 0.06, 0.7), (0, 0.88, -0.1), mat('lid', '#e8e8e8'), bevel=0.02)
    # Coulters under the bar, and the press roller behind.
    for i in range(9):
        x = -1.1 + 2.2 * i / 8
        box((0.04, 0.45, 0.06), (x, -0.12, -0.15), steel)
        cyl(0.14, 0.025, (x, -0.35, -0.12), steel, axis='x', verts=12)
    cyl(0.14, 2.4, (0, -0.33, -0.55), dark, axis='x', verts=14)
    export('seeder')


def make_sprayer():
    reset()
    paint, steel, dark = mat('paint_frame', '#ffffff', metallic=0.2), mat('steel', '#9a9a9a', metallic=0.7, rough=0.3), mat('dark', '#2a2a2a')
    implement_common(paint, steel, dark)
    tank = mat('tank', '#f2f2f2', rough=0.3)
    cyl(0.45, 1.1, (0, 0.7, 0.1), tank, axis='x', verts=20, bevel=0.05)
    cyl(0.12, 0.08, (0, 1.17, 0.1), dark, verts=12)                   # filler cap
    # Booms out to each side: two bars and their braces, nozzles under them.
    for sx in (-1, 1):
        for y in (0.05, 0.35):
            box((1.9, 0.05, 0.05), (sx * 2.2, y, -0.3), steel)
        for k in range(5):
            x = sx * (1.35 + 0.42 * k)
            box((0.04, 0.36, 0.04), (x, 0.2, -0.3), steel, rot=(0, 0, sx * 35))
            cyl(0.025, 0.1, (x, -0.02, -0.3), dark, verts=6)
    box((0.5, 0.4, 0.06), (0, 0.2, -0.3), paint)
    export('sprayer')


def make_header():
    reset()
    paint, steel, dark = mat('paint_frame', '#ffffff', metallic=0.2), mat('steel', '#9a9a9a', metallic=0.7, rough=0.3), mat('dark', '#2a2a2a')
    implement_common(paint, steel, dark)
    # The header's trough, its back wall and sides, crop dividers at the ends.
    box((2.9, 0.08, 0.8), (0, -0.2, -0.45), paint, bevel=0.02)
    box((2.9, 0.6, 0.06), (0, 0.1, -0.05), paint, bevel=0.02)
    for sx in (-1, 1):
        box((0.06, 0.5, 0.8), (sx * 1.45, 0.05, -0.45), paint, bevel=0.02)
        cyl(0.1, 0.45, (sx * 1.45, -0.15, -0.95), paint, radius2=0.0, rot=(-90, 0, 0), verts=8)
    # Cutter bar teeth and the reel with its bats.
    for i in range(14):
        box((0.05, 0.03, 0.14), (-1.35 + 2.7 * i / 13, -0.22, -0.88), steel)
    cyl(0.05, 2.8, (0, 0.35, -0.55), steel, axis='x', verts=8)
    for k in range(5):
        a = 2 * math.pi * k / 5
        box((2.7, 0.04, 0.08), (0, 0.35 + 0.32 * math.sin(a), -0.55 + 0.32 * math.cos(a)), mat('reel', '#e0a81c'))
    cyl(0.12, 1.5, (0, 0.0, -0.3), dark, axis='x', verts=12)          # auger
    export('header')


# --- A tuft of ripe wheat filling a 1 x 1 square, its base at y 0 and the
# ears at y 1 (scaled down to stubble when it is cut).
def make_wheat_tuft():
    reset()
    straw = mat('straw', '#c8a850', rough=0.9)
    ears = mat('ears', '#e6c463', rough=0.9)
    spots = ((-0.22, -0.2, 0.27), (0.24, -0.15, 0.25), (-0.05, 0.24, 0.28), (0.28, 0.3, 0.2), (-0.3, 0.3, 0.18))
    for k, (x, z, r) in enumerate(spots):
        top = 0.82 + 0.06 * ((k * 7) % 3)
        cyl(r * 0.55, top, (x, top / 2, z), straw, verts=6, radius2=r)
        cyl(r, 0.18, (x, top + 0.07, z), ears, verts=6, radius2=r * 0.6)
    export('wheat_tuft')


BUILDERS = {'wheat_tuft': make_wheat_tuft, 'arrow': make_arrow, 'plough': make_plough, 'seeder': make_seeder, 'sprayer': make_sprayer,
            'header': make_header}
for _n in TRACTORS:
    BUILDERS[_n] = (lambda n: lambda: make_tractor(n))(_n)
for _n, (_c, _l, _d) in WHEELS.items():
    BUILDERS[_n] = (lambda n, c, l, d: lambda: make_wheel(n, c, l, d))(_n, _c, _l, _d)


def main():
    argv = sys.argv[sys.argv.index('--') + 1:] if '--' in sys.argv else []
    names = argv or sorted(BUILDERS)
    for n in names:
        if n not in BUILDERS:
            raise SystemExit('unknown model ' + n + ' (known: ' + ', '.join(sorted(BUILDERS)) + ')')
        BUILDERS[n]()


main()
