# Builds the game's models and writes them as glTF binaries next to this
# script. Run with Debian's Blender (only needed to change a model; the
# .glb files are committed):
#   blender -b --factory-startup --python content/models/make_models.py [-- NAME ...]
#
# Sections: helpers (box, cyl, sphere, export), wheels, tractors, the arrow,
# implements, the wheat tuft, more shapes (poly, prism, ico, slab, window),
# people (the parts a walk cycle swings, the seated farmer), trees, farm
# buildings, the city, the trolley and its loads, obstacles, animals and
# signs; BUILDERS at the end names them all.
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


def reset(bevel_segments=2):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    _mats.clear()
    BEVEL_SEGMENTS[0] = bevel_segments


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


# Segments of a bevel: 2 for the few big things seen close (tractors), 1 (a
# chamfer) for what stands about in numbers.
BEVEL_SEGMENTS = [2]

# The level of detail being made: 0 the full model, 1 and 2 the coarser
# files the renderer draws once the model is small on screen
# (<name>_lod1.glb, <name>_lod2.glb). The shape helpers drop bevels and
# take fewer sides as it rises; a builder may leave out small parts. Every
# part keeps its material, so a model changes neither colour nor size as
# it switches.
DETAIL = [0]


def fill_out(o, radius, axes):
    """Stretches a coarse primitive's points along its local axes so it
    reaches as far as the round shape it stands in for (fewer sides fall
    short of the radius on some sides)."""
    if DETAIL[0] == 0:
        return
    for k in axes:
        reach = max(abs(v.co[k]) for v in o.data.vertices)
        if reach > 1e-6:
            for v in o.data.vertices:
                v.co[k] *= radius / reach


def fewer(n, least):
    """n sides or segments at the current level of detail, never under least (nor above n)."""
    least = min(n, least)
    return max(least, int(round(n * (1.0, 0.6, 0.4)[DETAIL[0]])))


def _finish(o, m, bevel, smooth):
    o.data.materials.append(m)
    bpy.ops.object.transform_apply(location=False, rotation=False, scale=True)
    if bevel > 0:
        mod = o.modifiers.new('bevel', 'BEVEL')
        mod.width = bevel
        mod.segments = BEVEL_SEGMENTS[0]
        mod.limit_method = 'ANGLE'
    if smooth:
        bpy.ops.object.shade_smooth()
        o.data.use_auto_smooth = True
        o.data.auto_smooth_angle = math.radians(40)
    return o


def box(size, pos, m, bevel=0.0, rot=(0, 0, 0), twist_first=False, keep=0):
    """size (width x, height y, length z); rot in degrees about game x, y, z
    (x first; with twist_first the turn about y comes first). The bevel
    stays up to level of detail `keep` (a shape the eye follows close up)."""
    bpy.ops.mesh.primitive_cube_add(size=1, location=G(*pos))
    o = bpy.context.active_object
    o.scale = (size[0], size[2], size[1])
    if DETAIL[0] > keep:
        bevel = 0.0
    if twist_first:
        o.rotation_mode = 'ZYX'
    o.rotation_euler = (math.radians(rot[0]), math.radians(-rot[2]), math.radians(rot[1]))
    return _finish(o, m, bevel, bevel > 0)


def cyl(radius, length, pos, m, axis='y', verts=16, bevel=0.0, rot=None, radius2=None):
    """A cylinder (a cone frustum with radius2) along a game axis."""
    verts = fewer(verts, 5 if DETAIL[0] < 2 else 4)
    if DETAIL[0] > 0:
        bevel = 0.0
    if radius2 is None:
        bpy.ops.mesh.primitive_cylinder_add(vertices=verts, radius=radius, depth=length, location=G(*pos))
    else:
        bpy.ops.mesh.primitive_cone_add(vertices=verts, radius1=radius, radius2=radius2, depth=length, location=G(*pos))
    o = bpy.context.active_object
    fill_out(o, max(radius, radius2 or 0.0), (0, 1))
    if rot is not None:
        o.rotation_euler = (math.radians(rot[0]), math.radians(-rot[2]), math.radians(rot[1]))
    elif axis == 'x':
        o.rotation_euler = (0, math.radians(90), 0)
    elif axis == 'z':
        o.rotation_euler = (math.radians(90), 0, 0)
    return _finish(o, m, bevel, True)


def sphere(radius, pos, m, scale=(1, 1, 1), segs=12, rings=None, keep=0):
    """A UV sphere; its segments stay up to level of detail `keep`."""
    rings = max(6, segs // 2) if rings is None else rings
    if DETAIL[0] > keep:
        segs, rings = fewer(segs, 5 if DETAIL[0] < 2 else 4), fewer(rings, 3 if DETAIL[0] < 2 else 2)
    bpy.ops.mesh.primitive_uv_sphere_add(segments=segs, ring_count=rings, radius=radius, location=G(*pos))
    o = bpy.context.active_object
    fill_out(o, radius, (0, 1, 2))
    o.scale = (scale[0], scale[2], scale[1])
    return _finish(o, m, 0, True)


def export(name, texcoords=True):
    """Writes the scene as <name>.glb; texcoords=False leaves out the texture
    coordinates, which the renderer does not use on models (a quarter smaller)."""
    if DETAIL[0] > 0 and not name.endswith('_lod%d' % DETAIL[0]):
        name += '_lod%d' % DETAIL[0]
    path = os.path.join(HERE, name + '.glb')
    bpy.ops.object.select_all(action='SELECT')
    bpy.ops.export_scene.gltf(filepath=path, export_format='GLB', export_apply=True, export_materials='EXPORT',
                              export_texcoords=texcoords, export_normals=True, export_yup=True,
                              export_extras=False, export_cameras=False, export_lights=False)
    print('wrote', path)


# --- Wheels: radius 0.5, width 1 along x (the object's scale gives the size).

def tyre(x0, width, lugs, rim_color, hub=True):
    rubber = mat('tyre', '#1d1d1b', rough=0.9)
    rim = mat('rim', rim_color, metallic=0.3, rough=0.4)
    # A squashed torus: round shoulders, a hole for the rim. Far away (level
    # 2) it is a little fatter and stands in for the lugs too.
    fat = 0.03 if DETAIL[0] == 2 else 0.0
    bpy.ops.mesh.primitive_torus_add(major_segments=fewer(28, 11), minor_segments=fewer(10, 4), major_radius=0.34 + fat,
                                     minor_radius=0.115 + fat, location=G(x0, 0, 0))
    o = bpy.context.active_object
    o.rotation_euler = (0, math.radians(90), 0)
    o.scale = (1.0, 1.0, width / (0.23 + 2 * fat) * 0.96)
    _finish(o, rubber, 0, True)
    # Chevron lugs, alternating from each shoulder towards the middle; from
    # level 1 one straight bar across the tread where each pair was.
    for i in range(lugs if DETAIL[0] < 2 else 0):
        a = 2 * math.pi * i / lugs
        r = 0.445
        if DETAIL[0] == 1:
            aa = a + math.pi / lugs / 2
            box((width * 0.9, 0.075, 0.09), (x0, r * math.cos(aa), r * math.sin(aa)), rubber, rot=(math.degrees(aa), 0, 0))
            continue
        for side in (-1, 1):
            aa = a + (math.pi / lugs if side > 0 else 0)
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
        # A three-sided cylinder has a corner on its local +y: half a turn
        # puts it at the front (+z), so the head points along the shaft.
        o.rotation_euler = (0, 0, math.radians(180))
        o.scale = (1.0, 0.95, 1.0)
        _finish(o, m, 0.02, False)
    export('arrow')


# --- The drawbar the tractor shows while a trolley is on (its Hitch's
# Model): origin at the pin, which stands through the trolley's eye; the bar
# runs forward under the tractor to its pivot bracket.
def make_hitch_drawbar():
    reset(1)
    steel = mat('drawbar', '#3c3c3c', metallic=0.5, rough=0.5)
    pin = mat('drawbar_pin', '#b9b9b4', metallic=0.8, rough=0.3)
    box((0.12, 0.05, 0.9), (0, 0, 0.45), steel, bevel=0.01)                        # the bar
    cyl(0.075, 0.05, (0, 0, 0), steel, verts=12)                                     # its rounded end round the pin
    for sx in (-1, 1):                                                               # cheeks that stiffen it
        box((0.015, 0.08, 0.5), (sx * 0.06, -0.02, 0.5), steel)
    box((0.26, 0.12, 0.08), (0, 0.03, 0.9), steel, bevel=0.01)                       # pivot bracket
    cyl(0.03, 0.06, (0, 0.03, 0.9), pin, axis='x', verts=8)                          # and its bolt
    cyl(0.022, 0.34, (0, -0.08, 0), pin, verts=8)                                    # the pin, down through the eye
    cyl(0.04, 0.025, (0, 0.1, 0), pin, verts=10)                                     # its head
    box((0.012, 0.012, 0.09), (0, 0.125, -0.03), pin, rot=(0, 0, 0))                 # handle
    cyl(0.03, 0.012, (0, -0.22, 0), pin, axis='x', verts=8)                          # the clip under the eye
    export('hitch_drawbar', texcoords=False)


# --- Implements, in the implement's frame: hitched 0.9 m ahead (+z), the
# ground about 0.5 m below; paint takes the implement's colour. The plough,
# the drill and the header work 5 m: a pass over a first field's 2.4 m
# patches works three columns or four (WORKING_WIDTH in content/prefabs/levels/
# generate.py makes each implement's working volume as wide as its model).
WORK_WIDTH = 5.0


def implement_common(paint, steel, dark, bar=2.6):
    box((bar, 0.14, 0.16), (0, 0.15, 0), paint, bevel=0.02)          # main bar
    for sx in (-1, 1):                                               # A-frame to the hitch
        box((0.08, 0.08, 1.0), (sx * 0.3, 0.2, 0.45), steel, rot=(0, sx * -18, 0))
        if bar > 3:                                                  # braces out along a wide bar
            box((0.06, 0.06, bar * 0.36), (sx * bar * 0.2, 0.2, 0.3), steel, rot=(0, sx * -62, 0))
    box((0.14, 0.5, 0.1), (0, 0.4, 0.05), paint, bevel=0.02)         # headstock
    cyl(0.05, 0.3, (0, 0.22, 0.9), steel, axis='x', verts=8)         # the pin


def make_plough():
    reset()
    paint, steel, dark = mat('paint_frame', '#ffffff', metallic=0.2), mat('steel', '#9a9a9a', metallic=0.7, rough=0.3), mat('dark', '#2a2a2a')
    implement_common(paint, steel, dark, bar=WORK_WIDTH - 0.3)
    shine = mat('share', '#d0d0d0', metallic=0.9, rough=0.2)
    bodies = 5
    for i in range(bodies):
        x = -2.0 + 4.0 * i / (bodies - 1)
        z = 0.2 - 0.12 * i
        box((0.08, 0.55, 0.08), (x, -0.1, z), paint)                  # leg
        box((0.42, 0.36, 0.05), (x + 0.1, -0.4, z - 0.1), shine, rot=(25, -35, 25))  # mouldboard
        box((0.1, 0.05, 0.34), (x - 0.05, -0.55, z + 0.12), shine, rot=(0, -20, 0))   # share point
        cyl(0.18, 0.03, (x - 0.25, -0.35, z + 0.35), steel, axis='x', verts=14)      # coulter disc
    cyl(0.2, 0.12, (2.42, -0.32, -0.4), dark, axis='x', verts=14)     # depth wheel
    export('plough')


def make_seeder():
    reset()
    paint, steel, dark = mat('paint_frame', '#ffffff', metallic=0.2), mat('steel', '#9a9a9a', metallic=0.7, rough=0.3), mat('dark', '#2a2a2a')
    implement_common(paint, steel, dark, bar=WORK_WIDTH - 0.2)
    # Hopper: wider at the top, a lid; long across the drill.
    bpy.ops.mesh.primitive_cone_add(vertices=4, radius1=1.45, radius2=0.9, depth=0.6, location=G(0, 0.55, -0.1))
    o = bpy.context.active_object
    o.rotation_euler = (math.radians(180), 0, math.radians(45))
    o.scale = (1.0, 0.38, 1.0)
    _finish(o, paint, 0.02, False)
    bpy.ops.object.transform_apply(location=False, rotation=True, scale=False)
    o.scale = (2.0, 1.0, 1.0)  # along the game's x
    bpy.ops.object.transform_apply(location=False, rotation=False, scale=True)
    box((4.2, 0.06, 0.7), (0, 0.88, -0.1), mat('lid', '#e8e8e8'), bevel=0.02)
    # Coulters under the bar, and the press roller behind.
    coulters = 17
    for i in range(coulters):
        x = -2.3 + 4.6 * i / (coulters - 1)
        box((0.04, 0.45, 0.06), (x, -0.12, -0.15), steel)
        cyl(0.14, 0.025, (x, -0.35, -0.12), steel, axis='x', verts=12)
    cyl(0.14, WORK_WIDTH, (0, -0.33, -0.55), dark, axis='x', verts=14)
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
    w = WORK_WIDTH  # outside of the crop dividers
    # The header's trough, its back wall and sides, crop dividers at the ends.
    box((w, 0.08, 0.8), (0, -0.2, -0.45), paint, bevel=0.02)
    box((w, 0.6, 0.06), (0, 0.1, -0.05), paint, bevel=0.02)
    for sx in (-1, 1):
        box((0.06, 0.5, 0.8), (sx * (w / 2 - 0.03), 0.05, -0.45), paint, bevel=0.02)
        cyl(0.1, 0.45, (sx * (w / 2 - 0.03), -0.15, -0.95), paint, radius2=0.0, rot=(-90, 0, 0), verts=8)
    # Cutter bar teeth and the reel with its bats.
    teeth = 22
    for i in range(teeth):
        box((0.05, 0.03, 0.14), (-(w / 2 - 0.1) + (w - 0.2) * i / (teeth - 1), -0.22, -0.88), steel)
    cyl(0.05, w - 0.1, (0, 0.35, -0.55), steel, axis='x', verts=8)
    for k in range(5):
        a = 2 * math.pi * k / 5
        box((w - 0.2, 0.04, 0.08), (0, 0.35 + 0.32 * math.sin(a), -0.55 + 0.32 * math.cos(a)), mat('reel', '#e0a81c'))
    cyl(0.12, w - 1.3, (0, 0.0, -0.3), dark, axis='x', verts=12)          # auger
    export('header')


# --- A tuft of ripe wheat filling a 1 x 1 square, its base at y 0 and the
# ears at about y 1 (scaled down to stubble when it is cut). A field shows
# hundreds, so only faces that can be seen are made (no cap under the ears),
# and two coarser levels stand in once a tuft is small on screen (the
# renderer picks wheat_tuft_lod1 and _lod2 by its size). Nine thin stalks,
# each leaning a little its own way, carry a spindle-shaped ear: close to
# the tractor a field reads as standing wheat, not as a row of lumps; the
# first coarser level keeps seven of the nine with three-sided ears, the
# second is five broader stalks with a spike for an ear over the same
# square.
WHEAT_GRID = ((-0.33, -0.3), (0.02, -0.34), (0.34, -0.27), (-0.3, 0.03), (0.0, 0.0), (0.31, 0.05), (-0.34, 0.33),
              (0.04, 0.3), (0.3, 0.34))


def ear_stalk(x, z, lean, top, straw, ears, straw_sides, ear_sides, turn, width=1.0, swell=True):
    """One thin stalk leaning by lean (dx, dz) at its top: straw up to the ear,
    then the ear swelling and narrowing to its tip."""
    def at(y):  # the stalk's centre at height y (it leans in a straight line)
        f = y / top
        return x + lean[0] * f, z + lean[1] * f

    def ring(radius, y, sides):
        cx, cz = at(y)
        return [(cx + radius * math.cos(turn + 2 * math.pi * k / sides), y, cz + radius * math.sin(turn + 2 * math.pi * k / sides))
                for k in range(sides)]

    def sides_of(n, lo, hi):
        return [[lo + k, hi + k, hi + (k + 1) % n, lo + (k + 1) % n] for k in range(n)]

    ear_foot = top - 0.3
    if straw_sides:
        n = straw_sides
        poly(ring(0.022 * width, 0.0, n) + ring(0.03 * width, ear_foot + 0.02, n), sides_of(n, 0, n), straw, name='straw')
    n = ear_sides
    foot = 0.0 if not straw_sides else ear_foot  # with no straw the ear reaches down to the ground
    tip = (at(top)[0], top, at(top)[1])
    if swell:  # a spindle: widest a little below its tip
        verts = ring(0.035 * width, foot, n) + ring(0.08 * width, top - 0.14, n) + [tip]
        faces = sides_of(n, 0, n) + [[n + k, 2 * n, n + (k + 1) % n] for k in range(n)]
    else:  # far away: a plain spike from its widest ring
        verts = ring(0.09 * width, foot + 0.12, n) + [tip]
        faces = [[k, n, (k + 1) % n] for k in range(n)]
    poly(verts, faces, ears, name='ears')


def make_wheat_tuft(detail=0):
    reset()
    straw = mat('straw', '#b99a45', rough=0.9)
    ears = mat('ears', '#e0bd5c', rough=0.9)
    if detail < 2:
        sides = ((3, 4), (3, 3))[detail]
        for k, (x, z) in enumerate(WHEAT_GRID):
            lean = (0.07 * math.sin(k * 2.3), 0.07 * math.cos(k * 1.7))
            if detail == 1 and k in (1, 7):
                continue  # seven of the nine, the field's grain kept
            ear_stalk(x, z, lean, 0.9 + 0.05 * ((k * 5) % 3), straw, ears, sides[0], sides[1], 0.7 * k)
    else:
        # Five broader three-sided stalks over the same square, so the
        # field keeps its grain where it changes level.
        for k, (x, z) in enumerate(((-0.25, -0.25), (0.25, -0.22), (0.0, 0.05), (-0.22, 0.28), (0.27, 0.27))):
            ear_stalk(x, z, (0.0, 0.0), 0.92 + 0.04 * (k % 2), straw, ears, 3, 3, 0.9 * k, width=1.8, swell=False)
    export('wheat_tuft' + ('_lod%d' % detail if detail else ''), texcoords=False)


# ------------------------------------------------------------------ shapes

def poly(verts, faces, m, smooth=False, name='poly'):
    """A mesh from game-space vertices and faces (counter-clockwise seen from outside)."""
    me = bpy.data.meshes.new(name)
    me.from_pydata([G(*v) for v in verts], [], faces)
    me.update()
    o = bpy.data.objects.new(name, me)
    bpy.context.collection.objects.link(o)
    o.data.materials.append(m)
    if smooth:
        for p in me.polygons:
            p.use_smooth = True
    return o


def prism(profile, z0, z1, m, name='prism'):
    """A polygon in the x-y plane (counter-clockwise seen from +z) drawn out from z0 to z1."""
    n = len(profile)
    verts = [(x, y, z1) for x, y in profile] + [(x, y, z0) for x, y in profile]
    faces = [list(range(n)), list(range(2 * n - 1, n - 1, -1))]
    for k in range(n):
        a, b = k, (k + 1) % n
        faces.append([b, a, n + a, n + b])
    return poly(verts, faces, m, name=name)


def ico(radius, pos, m, scale=(1, 1, 1), subdiv=1, jitter=0.0, seed=1):
    """A low sphere of triangles, its points pushed in and out a little (leaves, rocks)."""
    subdiv = max(1, subdiv - DETAIL[0])
    bpy.ops.mesh.primitive_ico_sphere_add(subdivisions=subdiv, radius=radius, location=G(*pos))
    o = bpy.context.active_object
    fill_out(o, radius, (0, 1, 2))
    if jitter > 0:
        import random
        rng = random.Random(seed)
        for v in o.data.vertices:
            v.co *= 1.0 + rng.uniform(-jitter, jitter)
    o.scale = (scale[0], scale[2], scale[1])
    return _finish(o, m, 0, False)


def slab(a, b, thick, z0, z1, m, out=1.0):
    """A board from (x, y) a to b in the x-y plane, `thick` deep on its outer side, from z0 to z1 (roofs)."""
    (ax, ay), (bx, by) = a, b
    length = math.hypot(bx - ax, by - ay)
    ang = math.degrees(math.atan2(by - ay, bx - ax))
    nx, ny = -(by - ay) / length * out, (bx - ax) / length * out
    c = ((ax + bx) / 2 + nx * thick / 2, (ay + by) / 2 + ny * thick / 2, (z0 + z1) / 2)
    return box((length, thick, z1 - z0), c, m, rot=(0, 0, ang))


def window(pos, w, h, face, glass, frame, depth=0.08):
    """A window on a wall facing +x, -x, +z or -z (face), with frame and sill."""
    x, y, z = pos
    if face in ('+x', '-x'):
        s = 1 if face == '+x' else -1
        box((0.04, h, w), (x + s * 0.01, y, z), glass)
        box((depth, 0.08, w + 0.16), (x + s * depth / 2, y + h / 2 + 0.04, z), frame)
        box((depth + 0.06, 0.08, w + 0.24), (x + s * (depth + 0.06) / 2, y - h / 2 - 0.04, z), frame)
        for dz in (-w / 2 - 0.04, w / 2 + 0.04):
            box((depth, h, 0.08), (x + s * depth / 2, y, z + dz), frame)
        box((depth * 0.6, h, 0.05), (x + s * depth * 0.3, y, z), frame)
    else:
        s = 1 if face == '+z' else -1
        box((w, h, 0.04), (x, y, z + s * 0.01), glass)
        box((w + 0.16, 0.08, depth), (x, y + h / 2 + 0.04, z + s * depth / 2), frame)
        box((w + 0.24, 0.08, depth + 0.06), (x, y - h / 2 - 0.04, z + s * (depth + 0.06) / 2), frame)
        for dx in (-w / 2 - 0.04, w / 2 + 0.04):
            box((0.08, h, depth), (x + dx, y, z + s * depth / 2), frame)
        box((0.05, h, depth * 0.6), (x, y, z + s * depth * 0.3), frame)


# ------------------------------------------------------------------ people
# One figure, 1.85 m to the top of the head, in parts that swing: the
# person_* parts are placed by the prefab's rig (kits/character WalkCycle):
#   thigh     pivot at the hip, hanging down to the knee (0.46 m)
#   shin      pivot at the knee, down to the sole (0.46 m), the boot on it
#   upper arm pivot at the shoulder, down to the elbow (0.28 m)
#   forearm   pivot at the elbow, down to the hand (0.32 m)
#   torso     from the hips (0) up to the neck (0.64 m); shoulders at 0.52
#   head      from the neck up
# paint is the clothes' colour (trousers, sleeves, shirt) or the hair.
# Each joint's lower part starts with a ball as wide as the limb, so a bent
# knee or elbow shows no gap. The parts are small on screen, so they take
# their coarser levels near (a shin's first at about 4 m, under the
# farmer's own camera): the first keeps the bevelled boots, chest and hips
# and the round hands and head, and only the second drops them.

SKIN = '#e0b48a'
THIGH, SHIN, UPPER_ARM, FOREARM = 0.46, 0.46, 0.28, 0.32


def limb(o, rot_x, length, r0, r1, m, verts=8):
    """A tapering limb from o along its hanging direction turned rot_x degrees
    about x (-90 points it forward); returns where it ends."""
    a = math.radians(rot_x)
    d = (0.0, -math.cos(a), -math.sin(a))
    cyl(r0, length, (o[0], o[1] + d[1] * length / 2, o[2] + d[2] * length / 2), m, verts=verts, radius2=r1,
        rot=(rot_x, 0, 0))
    return (o[0], o[1] + d[1] * length, o[2] + d[2] * length)


def thigh_at(o, paint, rot_x=0.0):
    return limb(o, rot_x, THIGH, 0.068, 0.09, paint)


def shin_at(o, paint, boot, rot_x=0.0):
    sphere(0.068, o, paint, segs=6, rings=4)                                       # knee
    end = limb(o, rot_x, SHIN - 0.06, 0.054, 0.068, paint)
    # The boot stays flat under the shin's end, toes forward.
    box((0.13, 0.1, 0.27), (end[0], end[1] - 0.01, end[2] + 0.04), boot, bevel=0.025, rot=(rot_x if abs(rot_x) < 30 else 0, 0, 0),
        keep=1)
    return end


def upper_arm_at(o, paint, rot_x=0.0):
    return limb(o, rot_x, UPPER_ARM, 0.05, 0.062, paint)


def forearm_at(o, paint, skin, rot_x=0.0):
    sphere(0.05, o, paint, segs=6, rings=4)                                        # elbow
    end = limb(o, rot_x, FOREARM - 0.07, 0.042, 0.05, paint)
    a = math.radians(rot_x)
    sphere(0.058, (end[0], end[1] - math.cos(a) * 0.05, end[2] - math.sin(a) * 0.05), skin, scale=(0.8, 1.1, 1.0), segs=6, rings=5,
           keep=1)


def make_person_thigh():
    reset(1)
    thigh_at((0, 0, 0), mat('paint_trousers', '#ffffff', rough=0.9))
    export('person_thigh', texcoords=False)


def make_person_shin():
    reset(1)
    shin_at((0, 0, 0), mat('paint_trousers', '#ffffff', rough=0.9), mat('boot', '#3a2a1e', rough=0.7))
    export('person_shin', texcoords=False)


def make_person_upper_arm():
    reset(1)
    upper_arm_at((0, 0, 0), mat('paint_sleeve', '#ffffff', rough=0.9))
    export('person_upper_arm', texcoords=False)


def make_person_forearm():
    reset(1)
    forearm_at((0, 0, 0), mat('paint_sleeve', '#ffffff', rough=0.9), mat('skin', SKIN))
    export('person_forearm', texcoords=False)


def torso_at(o, shirt, hips, bib=None, strap=None):
    x, y, z = o
    box((0.34, 0.2, 0.22), (x, y + 0.02, z), hips, bevel=0.05, keep=1)             # hips
    box((0.4, 0.44, 0.24), (x, y + 0.3, z), shirt, bevel=0.07, keep=1)             # chest
    cyl(0.075, 0.48, (x, y + 0.5, z), shirt, axis='x', verts=8)                    # shoulders
    cyl(0.05, 0.12, (x, y + 0.6, z), mat('skin', SKIN), verts=8)                   # neck
    if bib is not None:
        box((0.3, 0.3, 0.03), (x, y + 0.22, z + 0.12), bib, bevel=0.01)            # overalls' bib
        for sx in (-1, 1):
            box((0.05, 0.3, 0.03), (x + sx * 0.11, y + 0.42, z + 0.12), strap, rot=(-8, 0, 0))
            box((0.05, 0.34, 0.03), (x + sx * 0.11, y + 0.38, z - 0.125), strap)
        box((0.14, 0.1, 0.02), (x, y + 0.28, z + 0.14), strap)                     # pocket
    else:
        box((0.36, 0.05, 0.24), (x, y + 0.11, z), hips)                            # belt


def make_person_torso(name, farmer):
    reset(1)
    shirt = mat('paint_shirt', '#ffffff', rough=0.9)
    if farmer:
        denim = mat('denim', '#3b5a8c', rough=0.9)
        torso_at((0, 0, 0), shirt, denim, bib=denim, strap=denim)
    else:
        torso_at((0, 0, 0), shirt, mat('trousers', '#2b3a55', rough=0.9))
    export(name, texcoords=False)


def head_at(o, farmer, hair=None):
    x, y, z = o
    skin = mat('skin', SKIN)
    sphere(0.12, (x, y + 0.13, z), skin, scale=(0.92, 1.08, 1.0), segs=10, keep=1)
    box((0.035, 0.05, 0.04), (x, y + 0.11, z + 0.12), skin)                        # nose
    eye = mat('eye', '#3a2418')
    for sx in (-1, 1):
        box((0.025, 0.025, 0.01), (x + sx * 0.045, y + 0.15, z + 0.113), eye)
        box((0.03, 0.06, 0.05), (x + sx * 0.112, y + 0.12, z), skin)                # ears
    if farmer:
        straw = mat('straw_hat', '#d8b868', rough=0.9)
        cyl(0.25, 0.025, (x, y + 0.23, z), straw, verts=16)                        # brim
        cyl(0.135, 0.13, (x, y + 0.3, z), straw, verts=12, radius2=0.115)          # crown
        cyl(0.137, 0.04, (x, y + 0.255, z), eye, verts=12)
    else:
        sphere(0.127, (x, y + 0.16, z - 0.015), hair, scale=(0.98, 0.85, 1.0), segs=8)


def make_person_head(name, farmer):
    reset(1)
    head_at((0, 0, 0), farmer, mat('paint_hair', '#ffffff', rough=0.9))
    export(name, texcoords=False)


def make_farmer_seated():
    """The farmer on the tractor's seat, for the cab: origin on the seat,
    facing +z, hands on a wheel about 0.6 m ahead and 0.4 m up."""
    reset(1)
    shirt = mat('shirt', '#c44b3a', rough=0.9)
    denim = mat('denim', '#3b5a8c', rough=0.9)
    boot = mat('boot', '#3a2a1e', rough=0.7)
    torso_at((0, 0.06, -0.02), shirt, denim, bib=denim, strap=denim)
    head_at((0, 0.06 + 0.64, -0.02), True)
    for sx in (-1, 1):
        # Thigh forward along the seat, shin down to the floor, the boot on it;
        # the upper arm forward and down, the forearm up to the wheel.
        knee = thigh_at((sx * 0.1, 0.08, -0.02), denim, rot_x=-90)
        shin_at(knee, denim, boot, rot_x=-8)
        elbow = upper_arm_at((sx * 0.23, 0.58, -0.02), shirt, rot_x=-35)
        forearm_at(elbow, shirt, mat('skin', SKIN), rot_x=-80)
    export('farmer_seated', texcoords=False)


# ------------------------------------------------------------------ corn
# The east corn field: rows 0.75 m apart along z, plants about 2.2 m tall
# with their tassels, bases at y 0. Only its edge shows whole plants (from
# outside the field the first rows hide the rest): corn_patch, 1.5 x 1.5 m,
# two rows of three plants, laid round the rim. Inside, corn_canopy, 3 x 3 m
# over four rows, is the mass of the crop: a steep ridge of leaves over each
# row with leaf tips and tassels standing out of its crest. Leaves
# are thin, so each is made twice, once for each face. Far away both take
# fewer, plainer shapes; a row's ridge stays where its plants stand.
CORN_PATCH_ROWS, CORN_PATCH_ALONG = (-0.375, 0.375), (-0.5, 0.0, 0.5)
CORN_CANOPY_ROWS, CORN_CANOPY_ALONG = (-1.125, -0.375, 0.375, 1.125), (-1.2, -0.6, 0.0, 0.6, 1.2)


def both_faces(verts, faces, m, name, smooth=False):
    # The back faces need points of their own (one mesh keeps only one face
    # over the same points).
    n = len(verts)
    poly(verts + verts, faces + [[n + i for i in f[::-1]] for f in faces], m, name=name, smooth=smooth)


def corn_spots(rows, along, seed):
    import random
    rng = random.Random(seed)
    return [(x + rng.uniform(-0.06, 0.06), z + rng.uniform(-0.08, 0.08), rng.uniform(2.0, 2.3), rng.uniform(0, 2 * math.pi))
            for x in rows for z in along]


def corn_leaf(x, z, y0, a, length, w, lift, droop, leaf):
    """A leaf from the stalk at height y0 out along angle a: a diamond rising
    `lift` to its widest and ending `droop` above its root."""
    d, s = (math.cos(a), math.sin(a)), (-math.sin(a), math.cos(a))
    at = lambda t, off, y: (x + d[0] * length * t + s[0] * off, y0 + y, z + d[1] * length * t + s[1] * off)
    if DETAIL[0] == 0:
        both_faces([at(0, 0, 0), at(0.4, w / 2, lift), at(1.0, 0, droop), at(0.4, -w / 2, lift)], [[0, 1, 2, 3]], leaf, 'leaf')
    else:  # one triangle from its widest to the tip
        both_faces([at(0.15, w / 2, lift * 0.6), at(1.0, 0, droop), at(0.15, -w / 2, lift * 0.6)], [[0, 1, 2]], leaf, 'leaf')


def corn_tassel(x, z, y0, h, turn, tassel):
    """A thin spike of three sides from y0 up to h."""
    base = [(x + 0.05 * math.cos(turn + 2 * math.pi * i / 3), y0, z + 0.05 * math.sin(turn + 2 * math.pi * i / 3)) for i in range(3)]
    poly(base + [(x, h, z)], [[0, 1, 3], [1, 2, 3], [2, 0, 3]], tassel, name='tassel')


def corn_plant(x, z, h, turn, k, leaf, tassel):
    import random
    rng = random.Random(100 + k)
    sides = 3
    ring = lambda r, y: [(x + r * math.cos(turn + 2 * math.pi * i / sides), y, z + r * math.sin(turn + 2 * math.pi * i / sides))
                         for i in range(sides)]
    poly(ring(0.03, 0.0) + ring(0.018, h - 0.25), [[i, sides + i, sides + (i + 1) % sides, (i + 1) % sides] for i in range(sides)],
         leaf, name='stalk')
    # Leaves on two sides in turn, mostly across the row so the rows knit;
    # far away three, each wider.
    count = 4 if DETAIL[0] == 0 else 3
    for j in range(count):
        y0 = h * (0.3 + 0.45 * j / (count - 1))
        a = turn + (0 if j % 2 == 0 else math.pi) + rng.uniform(-0.5, 0.5)
        corn_leaf(x, z, y0, a, 0.75 - 0.08 * j, 0.16 * (1.0 if DETAIL[0] == 0 else 1.3), 0.2, 0.0, leaf)
    corn_tassel(x, z, h - 0.3, h, turn, tassel)


def corn_ridges(rows, half_z, valley, crest, leaf, half=0.375):
    """The mass of leaves over rows along z: a steep ridge over each row
    down to low valleys half way between (the alleys between rows), as one
    smooth sheet whose normals stand near upright, so it takes the light as
    a crop's top does, not as a roof's slopes."""
    xs = [rows[0] - half + half * k for k in range(2 * len(rows) + 1)]
    pts = []
    for k, x in enumerate(xs):
        y = crest if k % 2 else valley
        pts += [(x, y, -half_z), (x, y, half_z)]
    faces = [[2 * k, 2 * k + 1, 2 * k + 3, 2 * k + 2] for k in range(len(xs) - 1)]
    poly(pts, faces, leaf, name='ridges', smooth=True)


def corn_materials():
    return mat('corn_leaf', '#679f38', rough=0.85), mat('corn_tassel', '#d7c26a', rough=0.9)


def game_bounds():
    """The lowest and highest corner of everything in the scene, in game coordinates."""
    pts = [o.matrix_world @ v.co for o in bpy.data.objects if o.type == 'MESH' for v in o.data.vertices]
    game = [(p.x, p.z, -p.y) for p in pts]
    return tuple(min(g[k] for g in game) for k in range(3)), tuple(max(g[k] for g in game) for k in range(3))


def full_bounds(build):
    """The bounds of the full model a coarse level stands in for (built and cleared again)."""
    detail, DETAIL[0] = DETAIL[0], 0
    build()
    DETAIL[0] = detail
    bounds = game_bounds()
    reset(1)
    return bounds


def corn_patch_plants():
    reset(1)
    leaf, tassel = corn_materials()
    for k, (x, z, h, turn) in enumerate(corn_spots(CORN_PATCH_ROWS, CORN_PATCH_ALONG, 40)):
        corn_plant(x, z, h, turn, k, leaf, tassel)


def make_corn_patch():
    if DETAIL[0] < 2:
        corn_patch_plants()
        export('corn_patch', texcoords=False)
        return
    # Each row a ridge as high and as wide as its leaves reach, its ends
    # closed, and a line of tassels along its crest, over the ground the
    # plants fill.
    (x0, _, z0), (x1, y1, z1) = full_bounds(corn_patch_plants)
    leaf, tassel = corn_materials()
    for left, x, right in ((x0, CORN_PATCH_ROWS[0], 0.0), (0.0, CORN_PATCH_ROWS[1], x1)):
        y = y1 - 0.25
        verts = [(left, 0.0, z0), (x, y, z0), (right, 0.0, z0), (left, 0.0, z1), (x, y, z1), (right, 0.0, z1)]
        poly(verts, [[0, 1, 4, 3], [1, 2, 5, 4]], leaf, name='ridge', smooth=True)
        poly(verts, [[2, 1, 0], [3, 4, 5]], leaf, name='ridge_ends')
        t = y + 0.05  # a little over the crest, facing up
        poly([(x - 0.12, t, z0), (x - 0.12, t, z1), (x + 0.12, t, z1), (x + 0.12, t, z0)], [[0, 1, 2, 3]], tassel, name='tassels')
    export('corn_patch', texcoords=False)


def corn_canopy(top=None):
    reset(1)
    leaf, tassel = corn_materials()
    if DETAIL[0] == 2:
        # Far away a ridge every other row, a little higher, and along each
        # crest a strip of tassels facing up.
        corn_ridges((-0.75, 0.75), 1.5, 0.25, 2.05, leaf, half=0.75)
        for x in (-0.75, 0.75):
            y = top - 0.15
            poly([(x - 0.15, y, -1.5), (x - 0.15, y, 1.5), (x + 0.15, y, 1.5), (x + 0.15, y, -1.5)], [[0, 1, 2, 3]], tassel, name='tassels')
        return
    corn_ridges(CORN_CANOPY_ROWS, 1.5, 0.25, 1.95, leaf)
    for k, (x, z, h, turn) in enumerate(corn_spots(CORN_CANOPY_ROWS, CORN_CANOPY_ALONG, 41)):
        corn_tassel(x, z, 1.85, h, turn, tassel)
        if DETAIL[0] == 0:  # a leaf tip arching out of the roof
            corn_leaf(x, z, 1.85, turn + math.pi / 2, 0.55, 0.14, 0.2, 0.05, leaf)


def make_corn_canopy():
    top = full_bounds(corn_canopy)[1][1] if DETAIL[0] == 2 else None
    corn_canopy(top)
    export('corn_canopy', texcoords=False)


# A young crop plant on a sprayed field, in the unit cube its patch scales
# (about 0.3 m across and 0.5 m high): leaves arching out from the foot
# and two standing up in the middle, each made for both faces. A field
# shows a thousand, so far away it is four leaves of one triangle each.
# Its paint takes the crop's colour.
def sprout_leaf(a, reach, rise, w, leaf):
    d, s = (math.cos(a), math.sin(a)), (-math.sin(a), math.cos(a))
    at = lambda t, off, y: (d[0] * reach * t + s[0] * off, y, d[1] * reach * t + s[1] * off)
    if DETAIL[0] == 0:
        verts = [at(0, 0, -0.5), at(0.45, w / 2, -0.5 + rise * 0.8), at(1.0, 0, -0.5 + rise), at(0.45, -w / 2, -0.5 + rise * 0.8)]
        both_faces(verts, [[0, 1, 2, 3]], leaf, 'leaf')
    else:
        both_faces([at(0, -w / 2, -0.5), at(1.0, 0, -0.5 + rise), at(0, w / 2, -0.5)], [[0, 1, 2]], leaf, 'leaf')


def make_crop_sprout():
    reset(1)
    leaf = mat('paint_leaf', '#ffffff', rough=0.8)
    spread = 5 if DETAIL[0] == 0 else 3
    for k in range(spread):  # arching out to the patch's quarter, corners reached
        a = math.pi / 4 + 2 * math.pi * k / spread
        sprout_leaf(a, 0.5 * math.sqrt(2) if k == 0 else 0.62, 0.45, 0.3, leaf)
    for k in range(2 if DETAIL[0] == 0 else 1):  # standing up in the middle
        sprout_leaf(1.2 + math.pi * k, 0.15, 1.0, 0.22, leaf)
    export('crop_sprout', texcoords=False)


# ------------------------------------------------------------------ trees
# Trunk collider about 0.8 m across; crowns are a few low spheres of
# triangles (a hundred trees share one model, so every triangle counts).

def make_oak():
    reset(1)
    bark = mat('bark', '#6b4a2b', rough=0.9)
    leaf = mat('leaf_oak', '#4f8f3a', rough=0.9)
    leaf2 = leaf  # one green: each material is a draw for every tree of the kind
    cyl(0.34, 3.4, (0, 1.7, 0), bark, verts=7, radius2=0.22)
    if DETAIL[0] < 2:  # branches into the crown
        box((0.14, 1.3, 0.14), (0.45, 3.2, 0.1), bark, rot=(0, 0, -40))
        box((0.12, 1.2, 0.12), (-0.4, 3.3, -0.2), bark, rot=(15, 0, 35))
    ico(1.7, (0, 4.9, 0), leaf, scale=(1.15, 0.9, 1.15), subdiv=2, jitter=0.1, seed=3)
    ico(1.3, (1.2, 4.65, 0.5), leaf2, jitter=0.12, seed=4)
    ico(1.25, (-1.1, 4.8, -0.6), leaf2, jitter=0.12, seed=5)
    ico(1.1, (0.2, 4.5, -1.3), leaf, jitter=0.12, seed=6)
    export('tree_oak', texcoords=False)


def make_pine():
    reset(1)
    bark = mat('bark', '#5a3d24', rough=0.9)
    needles = mat('leaf_pine', '#2f6b33', rough=0.9)
    cyl(0.22, 2.6, (0, 1.3, 0), bark, verts=6, radius2=0.14)
    for k, (y, r, h) in enumerate(((2.4, 1.8, 2.4), (3.7, 1.45, 2.2), (4.9, 1.1, 2.0), (6.0, 0.7, 1.7))):
        cyl(r, h, (0, y + h / 2, 0), needles, verts=8, radius2=0.05, rot=(0, k * 22, 0))
    export('tree_pine', texcoords=False)


def make_birch():
    reset(1)
    bark = mat('bark_birch', '#e8e4da', rough=0.8)
    marks = mat('bark_marks', '#2a2a28')
    leaf = mat('leaf_birch', '#8ab84f', rough=0.9)
    cyl(0.17, 4.4, (0, 2.2, 0), bark, verts=6, radius2=0.1)
    for k, (y, a) in enumerate(((0.8, 0), (1.5, 120), (2.3, 240), (3.1, 60))[:4 if DETAIL[0] < 2 else 2]):
        box((0.16, 0.06, 0.08), (0.14 * math.sin(math.radians(a)), y, 0.14 * math.cos(math.radians(a))), marks, rot=(0, a, 0))
    ico(1.15, (0, 4.6, 0), leaf, scale=(1.0, 1.35, 1.0), subdiv=2, jitter=0.12, seed=7)
    ico(0.8, (0.7, 3.9, 0.2), leaf, jitter=0.15, seed=8)
    ico(0.75, (-0.6, 4.1, -0.3), leaf, jitter=0.15, seed=9)
    export('tree_birch', texcoords=False)


def make_poplar():
    reset(1)
    bark = mat('bark', '#6b4a2b', rough=0.9)
    leaf = mat('leaf_poplar', '#4a8a3c', rough=0.9)
    cyl(0.26, 2.2, (0, 1.1, 0), bark, verts=6, radius2=0.18)
    ico(1.2, (0, 5.2, 0), leaf, scale=(1.0, 3.0, 1.0), subdiv=2, jitter=0.08, seed=10)
    export('tree_poplar', texcoords=False)


def make_apple():
    reset(1)
    bark = mat('bark', '#6b4a2b', rough=0.9)
    leaf = mat('leaf_apple', '#5c9a3e', rough=0.9)
    fruit = mat('apple', '#c8321f', rough=0.5)
    cyl(0.2, 1.8, (0, 0.9, 0), bark, verts=6, radius2=0.14)
    ico(1.5, (0, 2.9, 0), leaf, scale=(1.2, 0.85, 1.2), subdiv=2, jitter=0.12, seed=11)
    import random
    rng = random.Random(12)
    for k in range(9 if DETAIL[0] < 2 else 5):
        a = 2 * math.pi * k / 9
        y = 2.5 + rng.uniform(0, 0.9)
        r = 1.75 * math.sqrt(max(0.2, 1 - ((y - 2.9) / 1.3) ** 2))
        box((0.16, 0.16, 0.16), (r * math.cos(a), y, r * math.sin(a)), fruit, rot=(0, k * 40, 45))
    export('tree_apple', texcoords=False)


# ------------------------------------------------------------------ farm buildings

def make_barn():
    """A red barn 16 x 22 m (x by z) with a gambrel roof along z, its big door on +x;
    ridge 15.6 m up; what stands is inside 16 x 12 x 22 m but the roof."""
    reset(1)
    red = mat('barn_red', '#a8322b', rough=0.8)
    white = mat('barn_white', '#ece6d6', rough=0.7)
    roof = mat('barn_roof', '#4a3a33', rough=0.8)
    door = red
    dark = mat('barn_dark', '#2e343a', rough=0.5)
    glass = dark
    H = 7.5
    box((16, H, 22), (0, H / 2, 0), red)
    profile = [(8, H), (6.2, 11.8), (0, 14.8), (-6.2, 11.8), (-8, H)]
    prism(profile, -11, 11, red)
    # The roof's four boards, overhanging at the eaves and the gables.
    pts = [(8.6, H - 0.45), (6.2, 11.8), (0, 14.8), (-6.2, 11.8), (-8.6, H - 0.45)]
    for k in range(4):
        slab(pts[k + 1], pts[k], 0.28, -11.5, 11.5, roof)
    box((0.4, 0.4, 23.2), (0, 14.95, 0), roof)                                         # ridge cap
    # Trim: corners, eaves line, the gable edges.
    for sx in (-1, 1):
        for sz in (-1, 1):
            box((0.32, H, 0.32), (sx * 8.02, H / 2, sz * 11.02), white)
    for sz in (-1, 1):
        box((16.2, 0.3, 0.2), (0, H, sz * 11.05), white)
    # The big door on +x in its frame, with the X braces; a loft door above.
    box((0.14, 6, 7), (8.06, 3, 0), door)
    for dz in (-3.65, 3.65):
        box((0.16, 6.3, 0.35), (8.12, 3.1, dz), white)
    box((0.16, 0.35, 7.65), (8.12, 6.1, 0), white)
    box((0.16, 0.25, 7.0), (8.13, 3.0, 0), white)
    for a in (40.6, -40.6):
        box((0.12, 0.28, 9.0), (8.14, 3, 0), white, rot=(a, 0, 0))
    box((0.12, 0.12, 0.9), (8.16, 3.2, 0.0), dark)                                     # the latch bar
    box((0.14, 2.4, 2.6), (8.06, 9.8, 0), door)
    box((0.16, 0.22, 3.0), (8.12, 11.1, 0), white)
    box((0.16, 0.22, 3.0), (8.12, 8.5, 0), white)
    for dz in (-1.4, 1.4):
        box((0.16, 2.8, 0.22), (8.12, 9.8, dz), white)
    box((0.8, 0.25, 0.25), (8.5, 11.6, 0), dark)                                      # hay hoist beam
    # Small windows along the door side and the back.
    for sx in (1, -1):
        for z in (-7.5, 7.5):
            window((sx * 8.0, 4.2, z), 1.4, 1.1, '+x' if sx > 0 else '-x', glass, white)
    # A gable end door and a round vent on each end.
    for sz in (-1, 1):
        cyl(0.7, 0.1, (0, 11.5, sz * 11.02), white, axis='z', verts=12)
        cyl(0.55, 0.12, (0, 11.5, sz * 11.03), dark, axis='z', verts=12)
    # Cupola on the ridge.
    box((1.6, 1.4, 1.6), (0, 15.5, 0), white)
    cyl(1.25, 1.0, (0, 16.7, 0), roof, verts=4, radius2=0.05, rot=(0, 45, 0))
    export('barn', texcoords=False)


def make_silo():
    """A silo 6 m across and 16 m high, a dome on top, a caged ladder on +z."""
    reset(1)
    metal = mat('silo_metal', '#c9c9c9', metallic=0.6, rough=0.45)
    ring = mat('silo_ring', '#9a9a9a', metallic=0.6, rough=0.45)
    dark = mat('silo_dark', '#5a5f66', metallic=0.4)
    cyl(3.0, 16, (0, 8, 0), metal, verts=20)
    for y in (0.25, 4, 8, 12, 15.8):
        cyl(3.06, 0.22, (0, y, 0), ring, verts=20)
    bpy.ops.mesh.primitive_uv_sphere_add(segments=20, ring_count=6, radius=3.0, location=G(0, 16, 0))
    o = bpy.context.active_object
    o.scale = (1, 1, 0.5)
    _finish(o, metal, 0, True)
    cyl(0.35, 0.6, (0, 17.6, 0), dark, verts=8)
    cyl(0.55, 0.2, (0, 18.0, 0), dark, verts=8, radius2=0.1)
    for sx in (-1, 1):
        box((0.07, 16.5, 0.07), (sx * 0.25, 8.4, 3.18), dark)
    for k in range(16):
        box((0.5, 0.05, 0.05), (0, 0.7 + k * 1.0, 3.18), dark)
    for k in range(6):
        bpy.ops.mesh.primitive_torus_add(major_segments=10, minor_segments=3, major_radius=0.45, minor_radius=0.03,
                                         location=G(0, 4 + k * 2.2, 3.42))
        _finish(bpy.context.active_object, dark, 0, False)
    export('silo', texcoords=False)


def make_farmhouse():
    """A two-storey farmhouse 10 x 9 m (x by z), walls 7 m, a gable roof along z
    (ridge 10.3 m), chimney, door and porch on +x, windows all round."""
    reset(1)
    wall = mat('house_wall', '#e8dcc0', rough=0.8)
    roof = mat('house_roof', '#7a3a2a', rough=0.8)
    brick = roof
    trim = mat('house_trim', '#f6f2e8', rough=0.7)
    door = mat('house_door', '#5b3b24', rough=0.7)
    glass = mat('lamp_window', '#e6d49a')
    base = mat('house_base', '#8c8478', rough=0.9)
    box((10, 7, 9), (0, 3.5, 0), wall)
    box((10.1, 0.5, 9.1), (0, 0.25, 0), base)
    prism([(5, 7), (0, 10.0), (-5, 7)], -4.5, 4.5, wall)
    for a, b in (((5.6, 6.6), (0, 10.0)), ((0, 10.0), (-5.6, 6.6))):
        slab(b, a, 0.25, -4.9, 4.9, roof)
    box((0.3, 0.3, 9.9), (0, 10.15, 0), roof)
    box((0.9, 3.2, 0.9), (-2, 9.6, 2.5), brick)
    box((1.05, 0.18, 1.05), (-2, 11.2, 2.5), base)
    for sz in (-1, 1):
        box((10.1, 0.22, 0.12), (0, 7.0, sz * 4.52), trim)
    # Door with its frame and a small roof on brackets, a step.
    box((0.1, 2.3, 1.1), (5.03, 1.15 + 0.45, 0), door)
    box((0.12, 0.12, 1.4), (5.07, 2.9 + 0.1, 0), trim)
    for dz in (-0.62, 0.62):
        box((0.12, 2.5, 0.12), (5.07, 1.75, dz), trim)
    box((1.0, 0.12, 2.0), (5.5, 3.35, 0), roof, rot=(0, 0, -12))
    for dz in (-0.9, 0.9):
        box((0.6, 0.08, 0.08), (5.3, 3.05, dz), trim, rot=(0, 0, 35))
    box((1.4, 0.25, 2.2), (5.7, 0.125, 0), base)
    # Windows on every side, two storeys.
    for y in (2.4, 5.2):
        for z in (-2.8, 2.8):
            window((5.0, y, z), 1.2, 1.2, '+x', glass, trim)
            window((-5.0, y, z), 1.2, 1.2, '-x', glass, trim)
        for sz in (-1, 1):
            window((0, y, sz * 4.5), 1.2, 1.2, '+z' if sz > 0 else '-z', glass, trim)
    window((0, 8.1, 4.5), 0.8, 0.8, '+z', glass, trim)
    window((0, 8.1, -4.5), 0.8, 0.8, '-z', glass, trim)
    # Shutters beside the front windows.
    shutter = door
    for y in (2.4, 5.2):
        for z in (-2.8, 2.8):
            for dz in (-0.95, 0.95):
                box((0.06, 1.3, 0.5), (5.05, y, z + dz), shutter)
    export('farmhouse', texcoords=False)


def make_fence_post():
    reset(1)
    wood = mat('fence_wood', '#8b6a45', rough=0.9)
    # Four sides and a pointed top; no bottom (it stands in the ground): 12 triangles.
    b, t, h, tip = 0.08, 0.07, 1.22, 1.36
    verts = [(-b, 0, -b), (b, 0, -b), (b, 0, b), (-b, 0, b), (-t, h, -t), (t, h, -t), (t, h, t), (-t, h, t), (0, tip, 0)]
    faces = [[0, 1, 5, 4], [1, 2, 6, 5], [2, 3, 7, 6], [3, 0, 4, 7], [4, 5, 8], [5, 6, 8], [6, 7, 8], [7, 4, 8]]
    poly(verts, faces, wood)
    export('fence_post', texcoords=False)


def make_hay_bale():
    """A round bale lying on its side: 1.5 m across, 1.2 m long along x."""
    reset(1)
    straw = mat('straw', '#e2c368', rough=0.95)
    end = mat('straw_end', '#cdb058', rough=0.95)
    cyl(0.75, 1.2, (0, 0.75, 0), straw, axis='x', verts=16, bevel=0.08)
    for sx in (-1, 1):
        cyl(0.5, 0.02, (sx * 0.6, 0.75, 0), end, axis='x', verts=12)
    for x in (-0.3, 0.3):
        bpy.ops.mesh.primitive_torus_add(major_segments=16, minor_segments=3, major_radius=0.755, minor_radius=0.012,
                                         location=G(x, 0.75, 0))
        o = bpy.context.active_object
        o.rotation_euler = (0, math.radians(90), 0)
        _finish(o, mat('twine', '#c9c2a8'), 0, False)
    export('hay_bale', texcoords=False)


# ------------------------------------------------------------------ the city

def make_car():
    """A small car 4.2 m long facing +z, 1.9 m wide, 1.5 m high; paint takes the car's colour."""
    reset(1)
    paint = mat('paint_car', '#ffffff', metallic=0.4, rough=0.35)
    glass = mat('car_glass', '#263238', metallic=0.2, rough=0.1)
    dark = mat('car_dark', '#1d1d1d', rough=0.8)
    chrome = mat('chrome', '#c9c9c9', metallic=0.9, rough=0.2)
    lamp = mat('lamp', '#fff3c4')
    red = mat('lamp_red', '#d01a12')
    box((1.86, 0.62, 4.1), (0, 0.68, 0), paint, bevel=0.14)
    # Cabin: narrower at the roof, glass all round, the pillars in paint.
    verts = []
    for z, hw_top, hw_bot in ((-1.55, 0.72, 0.88), (0.55, 0.72, 0.88)):
        pass
    prof = [(0.88, 0.98), (0.7, 1.5), (-0.7, 1.5), (-0.88, 0.98)]
    prism(prof, -1.45, 0.45, glass)
    box((1.44, 0.07, 1.5), (0, 1.52, -0.5), paint, bevel=0.03)
    for z in (-1.4, 0.4):
        for sx in (-1, 1) if DETAIL[0] < 2 else ():
            box((0.08, 0.55, 0.12), (sx * 0.8, 1.24, z), paint, rot=(0, 0, -sx * 18))
    # Bumpers, lamps, grille, plate.
    for sz in (-1, 1):
        box((1.9, 0.2, 0.16), (0, 0.46, sz * 2.07), dark, bevel=0.05)
    for sx in (-1, 1):
        box((0.36, 0.14, 0.05), (sx * 0.62, 0.78, 2.06), lamp, bevel=0.02)
        box((0.3, 0.14, 0.05), (sx * 0.66, 0.8, -2.06), red, bevel=0.02)
        if DETAIL[0] < 2:
            box((0.12, 0.08, 0.16), (sx * 0.98, 1.12, 0.35), dark)                 # mirror
    if DETAIL[0] < 2:
        box((0.7, 0.14, 0.04), (0, 0.7, 2.07), dark)                               # grille
    box((0.5, 0.12, 0.03), (0, 0.48, -2.16), chrome)
    # Wheels in the arches.
    for sx in (-1, 1):
        for z in (1.3, -1.3):
            cyl(0.34, 0.24, (sx * 0.82, 0.34, z), dark, axis='x', verts=12)
            if DETAIL[0] < 2:
                cyl(0.2, 0.26, (sx * 0.82, 0.34, z), chrome, axis='x', verts=8)
    export('car', texcoords=False)


def make_street_lamp():
    """A street lamp 6 m tall whose arm reaches 1.55 m over the road on +z."""
    reset(1)
    metal = mat('lamp_pole', '#5a5f66', metallic=0.5, rough=0.5)
    cyl(0.22, 0.5, (0, 0.25, 0), metal, verts=8, radius2=0.14)
    cyl(0.1, 5.6, (0, 3.0, 0), metal, verts=8, radius2=0.07)
    cyl(0.05, 1.6, (0, 5.95, 0.72), metal, axis='z', verts=6, rot=(-97, 0, 0))
    box((0.05, 0.5, 0.05), (0, 5.7, 0.3), metal, rot=(40, 0, 0))
    box((0.42, 0.14, 0.7), (0, 5.88, 1.55), metal, bevel=0.04)
    box((0.32, 0.04, 0.56), (0, 5.8, 1.55), mat('lamp_street', '#fff4c2'))
    export('street_lamp', texcoords=False)


def make_yard_lamp():
    """The farmyard's lamp: a wooden pole 6 m tall, a bracket and an
    enamelled shade with the bulb under it at 6.1 m (where the light is)."""
    reset(1)
    wood = mat('pole_wood', '#6b4a2b', rough=0.9)
    shade = mat('lamp_shade', '#2f4f3a', metallic=0.3, rough=0.5)
    cyl(0.12, 6.4, (0, 3.2, 0), wood, verts=7, radius2=0.09)
    box((0.08, 0.08, 0.7), (0, 6.35, 0.3), wood)
    box((0.06, 0.4, 0.06), (0, 6.15, 0.05), wood, rot=(-45, 0, 0))
    cyl(0.35, 0.22, (0, 6.3, 0.6), shade, verts=12, radius2=0.08)
    sphere(0.12, (0, 6.17, 0.6), mat('lamp_bulb', '#fff1c8'), segs=8)
    export('yard_lamp', texcoords=False)


def make_window_band():
    """A storey's window frames for a city block: the unit box of its band of
    glass (the renderer scales it to the block), six panes a side parted by
    mullions, a sill below and a lintel above, all flat faces looking out
    (about 90 triangles: there are hundreds of storeys)."""
    reset(1)
    frame = mat('paint_frame', '#ffffff', rough=0.6)
    sill = mat('sill', '#d9d6cf', rough=0.7)
    n = 6
    verts, faces, sverts, sfaces = [], [], [], []

    def quad(vs, fs, a, b, c, d):
        k = len(vs)
        vs.extend([a, b, c, d])
        fs.append([k, k + 1, k + 2, k + 3])

    # Each side as (outward normal, along) in the x-z plane.
    for nx, nz in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        ax, az = nz, -nx  # along the side, left to right seen from outside
        f = 0.4935         # just outside the glass, inside the wall's face
        for k in range(n + 1):
            t = (-0.5 + k / n) * 0.985
            w = 0.006
            cx, cz = nx * f + ax * t, nz * f + az * t
            quad(verts, faces, (cx - ax * w, -0.5, cz - az * w), (cx + ax * w, -0.5, cz + az * w),
                 (cx + ax * w, 0.5, cz + az * w), (cx - ax * w, 0.5, cz - az * w))
        # Lintel strip along the top of the panes.
        quad(verts, faces, (nx * f - ax * 0.5, 0.44, nz * f - az * 0.5), (nx * f + ax * 0.5, 0.44, nz * f + az * 0.5),
             (nx * f + ax * 0.5, 0.5, nz * f + az * 0.5), (nx * f - ax * 0.5, 0.5, nz * f - az * 0.5))
        # Sill: its front and its top, standing a little out of the wall.
        o = 0.506
        quad(sverts, sfaces, (nx * o - ax * 0.5, -0.55, nz * o - az * 0.5), (nx * o + ax * 0.5, -0.55, nz * o + az * 0.5),
             (nx * o + ax * 0.5, -0.5, nz * o + az * 0.5), (nx * o - ax * 0.5, -0.5, nz * o - az * 0.5))
        quad(sverts, sfaces, (nx * o - ax * 0.5, -0.5, nz * o - az * 0.5), (nx * o + ax * 0.5, -0.5, nz * o + az * 0.5),
             (nx * 0.49 + ax * 0.5, -0.5, nz * 0.49 + az * 0.5), (nx * 0.49 - ax * 0.5, -0.5, nz * 0.49 - az * 0.5))
    poly(verts, faces, frame, name='frames')
    poly(sverts, sfaces, sill, name='sills')
    export('window_band', texcoords=False)


def make_roof_gable():
    """A city house's pitched roof as a unit box (the renderer scales it to
    the house, eaves included): two tiled slopes meeting at a ridge along z
    at the top of the box, the gable ends in paint (the house's wall colour)
    and a ridge cap; the slopes' eaves overhang the gables' foot a little."""
    reset(1)
    tiles = mat('roof_tiles', '#7a3f2e', rough=0.85)
    gable = mat('paint_gable', '#ffffff', rough=0.8)
    cap = tiles
    e = 0.03   # the slopes' thickness at the eaves
    for sx in (-1, 1):
        # One slope from its eave (x = +-0.5, y = -0.5) to the ridge (x 0, y 0.5).
        verts = [(sx * 0.5, -0.5, -0.5), (0, 0.5, -0.5), (0, 0.5, 0.5), (sx * 0.5, -0.5, 0.5),
                 (sx * 0.5, -0.5 - e, -0.5), (sx * 0.5, -0.5 - e, 0.5)]
        faces = [[0, 1, 2, 3], [4, 0, 3, 5]]
        if sx < 0:
            faces = [f[::-1] for f in faces]
        poly(verts, faces, tiles)
    # The gables, set in under the slopes' ends.
    g = 0.495
    for sz in (-1, 1):
        verts = [(-0.47, -0.5, sz * g), (0.47, -0.5, sz * g), (0, 0.44, sz * g)]
        poly(verts, [[0, 1, 2] if sz > 0 else [2, 1, 0]], gable)
    box((0.04, 0.05, 1.0), (0, 0.5, 0), cap)
    export('roof_gable', texcoords=False)


def make_roof_flat():
    """A tower block's flat roof as a unit box (scaled to the block): a low
    parapet round a gravel roof, its coping a little wider than the walls."""
    reset(1)
    wall = mat('paint_parapet', '#ffffff', rough=0.8)
    # One grey for the coping and the gravel: each material is a draw for every block.
    coping = gravel = mat('roof_grey', '#7f7c75', rough=0.9)
    t = 0.02
    for sx in (-1, 1):
        box((t, 1.0, 1.0), (sx * (0.5 - t / 2), 0, 0), wall)
        box((1.0 - 2 * t, 1.0, t), (0, 0, sx * (0.5 - t / 2)), wall)
        box((t + 0.012, 0.2, 1.012), (sx * (0.5 - t / 2), 0.58, 0), coping)
        box((1.012, 0.2, t + 0.012), (0, 0.58, sx * (0.5 - t / 2)), coping)
    poly([(-0.5, -0.2, -0.5), (-0.5, -0.2, 0.5), (0.5, -0.2, 0.5), (0.5, -0.2, -0.5)], [[0, 1, 2, 3]], gravel)
    export('roof_flat', texcoords=False)


def make_roof_plant():
    """What stands on a tower block's roof, at its own size: the stair
    housing with its door, two air-conditioning units with fans and a water
    tank on legs; about 6 x 4 m, 2.6 m high."""
    reset(1)
    housing = mat('roof_housing', '#b7b2a8', rough=0.8)
    metal = housing  # two materials: each is a draw for every block
    dark = mat('roof_dark', '#3a3d41', metallic=0.3, rough=0.6)
    box((2.4, 2.4, 2.6), (-1.6, 1.2, 0), housing)
    box((2.6, 0.12, 2.8), (-1.6, 2.46, 0), dark)
    box((0.9, 1.9, 0.06), (-1.6, 0.95, 1.31), dark)                       # the door
    for z in (-1.0, 0.6):
        box((1.3, 0.9, 1.1), (1.0, 0.45, z), metal, bevel=0.04)
        cyl(0.38, 0.04, (1.0, 0.92, z), dark, verts=10)
    cyl(0.7, 1.3, (2.6, 1.75, 1.2), metal, verts=10)
    for sx in (-1, 1):
        for sz in (-1, 1):
            box((0.07, 1.1, 0.07), (2.6 + sx * 0.45, 0.55, 1.2 + sz * 0.45), dark)
    export('roof_plant', texcoords=False)


def make_shop_door():
    """A building's entrance 4 m wide (x), 2.8 m high, on a wall facing +z at z 0:
    glass doors in a frame, a canopy over them, a step."""
    reset(1)
    frame = mat('door_frame', '#3b3b40', metallic=0.4)
    glass = mat('lamp_lobby', '#d9c98e')
    canopy = frame
    box((3.8, 2.5, 0.04), (0, 1.35, 0.02), glass)
    box((4.0, 0.2, 0.12), (0, 2.7, 0.06), frame)
    for x in (-1.95, -0.05, 0.05, 1.95):
        box((0.1, 2.6, 0.12), (x, 1.3, 0.06), frame)
    for x in (-0.35, 0.35):
        box((0.05, 0.5, 0.06), (x, 1.25, 0.1), frame)
    box((4.6, 0.14, 1.3), (0, 3.05, 0.65), canopy, bevel=0.03)
    box((4.4, 0.12, 0.6), (0, 0.06, 0.3), mat('step', '#9a9892'))
    export('shop_door', texcoords=False)


# ------------------------------------------------------------------ the trolley and its loads

def make_trolley():
    """The trolley's body in its own frame (the hitched trolley's object):
    floor 2.2 x 3.6 m with its top at 0.75 m, sides to 1.09 m, corner
    stakes up to the load deck at 1.45 m, mudguards over the wheels at
    x +-1.35 (the wheels are their own objects, wheel_sprout_front), the drawbar forward to
    the eye at z 2.3."""
    reset(1)
    wood = mat('trolley_wood', '#8a6a45', rough=0.9)
    wood2 = mat('trolley_wood_dark', '#74573a', rough=0.9)
    steel = mat('paint_trolley', '#b0302a', metallic=0.3, rough=0.5)
    dark = mat('trolley_dark', '#2a2a2a', metallic=0.3)
    red = mat('lamp_red', '#d01a12')
    amber = mat('reflector', '#ff9a1a', rough=0.3)
    # Chassis: two beams, cross members, the axle.
    for sx in (-1, 1):
        box((0.12, 0.16, 3.7), (sx * 0.7, 0.47, 0), steel)
    for z in (-1.5, 0, 1.5):
        box((1.7, 0.1, 0.1), (0, 0.5, z), steel)
    cyl(0.06, 2.5, (0, 0.55, 0), dark, axis='x', verts=8)
    # The floor as planks along z.
    for k in range(6):
        x = -1.1 + 0.1835 + k * 0.3667
        box((0.35, 0.2, 3.6), (x, 0.65, 0), wood if k % 2 == 0 else wood2)
    # Sides and end boards: two planks each, a steel edge.
    for sx in (-1, 1):
        for y, m in ((0.84, wood), (1.0, wood2)):
            box((0.08, 0.15, 3.6), (sx * 1.05, y, 0), m)
        box((0.1, 0.04, 3.62), (sx * 1.05, 1.09, 0), steel)
        for z in (-0.9, 0.9):
            box((0.1, 0.36, 0.08), (sx * 1.07, 0.92, z), steel)
    for sz in (-1, 1):
        for y, m in ((0.84, wood), (1.0, wood2)):
            box((2.0, 0.15, 0.08), (0, y, sz * 1.75), m)
        box((2.02, 0.04, 0.1), (0, 1.09, sz * 1.75), steel)
    # Corner stakes carrying the deck.
    for sx in (-1, 1):
        for sz in (-1, 1):
            box((0.1, 0.72, 0.1), (sx * 1.04, 1.09, sz * 1.74), steel)
    # Mudguards over the wheels.
    for sx in (-1, 1):
        for k in range(6):
            a = math.radians(15 + 150 * k / 5)
            box((0.4, 0.04, 0.32), (sx * 1.35, 0.55 + 0.56 * math.sin(a), 0.56 * math.cos(a)), steel,
                rot=(-(math.degrees(a) + 90), 0, 0))
        box((0.05, 0.04, 0.8), (sx * 1.15, 0.7, 0), dark)
    # Drawbar: an A-frame from the chassis to the eye, which sits where the
    # hitch joins it (z 2.3 on the smallest tractor; the others' drawbars
    # reach back to it), and a jack stand.
    ax0, az0, ax1, az1 = 0.62, 1.75, 0.1, 2.15
    for sx in (-1, 1):
        box((0.09, 0.1, math.hypot(ax0 - ax1, az1 - az0) + 0.06), (sx * (ax0 + ax1) / 2, 0.5, (az0 + az1) / 2), steel,
            rot=(0, sx * -math.degrees(math.atan2(ax0 - ax1, az1 - az0)), 0))
    box((0.14, 0.1, 0.2), (0, 0.5, 2.15), steel)
    cyl(0.08, 0.06, (0, 0.5, 2.3), dark, verts=10)
    cyl(0.035, 0.5, (0.15, 0.3, 1.95), dark, verts=6)
    box((0.16, 0.03, 0.16), (0.15, 0.05, 1.95), dark)
    # Tail lamps and reflectors.
    for sx in (-1, 1):
        box((0.16, 0.1, 0.05), (sx * 0.85, 0.5, -1.87), red, bevel=0.01)
        box((0.1, 0.06, 0.03), (sx * 0.55, 0.5, -1.86), amber)
    export('trolley', texcoords=False)


def make_trolley_deck():
    """The trolley's upper deck as a unit box (the Deck object's scale, 2.2 x
    0.1 x 3.6 m, makes it the deck): seven planks along its length with
    gaps, the lips along both sides standing a deck's thickness above it,
    and three cross beams under it (the middle one where the stakes' beam
    was). Boxes only, so the object's uneven scale keeps them square."""
    reset(1)
    plank = mat('paint_planks', '#ffffff', rough=0.85)
    frame = mat('deck_frame', '#6b5034', rough=0.85)
    n = 7
    inner = 0.486 - 0.014          # to the inner face of a lip, in units of the deck's width
    w = 2 * inner / n
    for k in range(n):
        x = -inner + w * (k + 0.5)
        # Every other plank a touch lower: the boards read one by one.
        box((w * 0.9, 1.0 - 0.15 * (k % 2), 1.0), (x, -0.075 * (k % 2), 0), plank)
    for sx in (-1, 1):
        box((0.0273, 2.0, 1.0), (sx * 0.486, 0.5, 0), frame)                       # lips (0.06 x 0.2 m)
    for z in (-0.42, 0.0, 0.42):
        box((1.0, 0.6, 0.0333), (0, -0.8, z), frame)                             # beams (0.06 x 0.12 m)
    export('trolley_deck', texcoords=False)


def make_load_round_bale():
    """A round bale in the unit cylinder (axis y, 1 across, 1 long)."""
    reset(1)
    straw = mat('paint_straw', '#ffffff', rough=0.95)
    end = mat('straw_end', '#c7a955', rough=0.95)
    cyl(0.5, 1.0, (0, 0, 0), straw, verts=14, bevel=0.06)
    for sy in (-1, 1):
        cyl(0.33, 0.02, (0, sy * 0.5, 0), end, verts=10)
    for y in (-0.25, 0.25):
        cyl(0.505, 0.025, (0, y, 0), mat('twine', '#d8d0b8'), verts=14)
    export('load_round_bale', texcoords=False)


def make_load_sack():
    """A filled sack in the unit capsule's room (its length along y), tied at one end."""
    reset(1)
    cloth = mat('paint_sack', '#ffffff', rough=0.95)
    bpy.ops.mesh.primitive_uv_sphere_add(segments=10, ring_count=6, radius=0.5, location=G(0, -0.05, 0))
    o = bpy.context.active_object
    o.scale = (0.92, 0.78, 0.9)
    _finish(o, cloth, 0, True)
    cyl(0.12, 0.16, (0, 0.38, 0), cloth, verts=8, radius2=0.05)
    cyl(0.07, 0.05, (0, 0.43, 0), mat('twine', '#8a6a45'), verts=8)
    cyl(0.1, 0.08, (0, 0.48, 0), cloth, verts=8, radius2=0.14)
    export('load_sack', texcoords=False)


def make_load_drum():
    """A plastic water drum in the unit cylinder: ribs, a cap, handles."""
    reset(1)
    plastic = mat('paint_drum', '#ffffff', rough=0.4)
    dark = mat('drum_cap', '#1d1d1d')
    cyl(0.47, 1.0, (0, 0, 0), plastic, verts=14, bevel=0.04)
    for y in (-0.2, 0.2):
        cyl(0.5, 0.07, (0, y, 0), plastic, verts=14)
    cyl(0.09, 0.05, (0.22, 0.51, 0), dark, verts=8)
    cyl(0.06, 0.04, (-0.25, 0.51, 0.05), dark, verts=8)
    export('load_drum', texcoords=False)


def make_load_barrel():
    """A wooden barrel in the unit cylinder: bulging staves, iron hoops."""
    reset(1)
    wood = mat('paint_barrel', '#ffffff', rough=0.8)
    iron = mat('hoop', '#3a3a3a', metallic=0.6)
    for y0, y1, r0, r1 in ((-0.5, -0.2, 0.42, 0.48), (-0.2, 0.2, 0.48, 0.48), (0.2, 0.5, 0.48, 0.42)):
        cyl(r0, y1 - y0, (0, (y0 + y1) / 2, 0), wood, verts=12, radius2=r1)
    for y, r in ((-0.42, 0.445), (-0.18, 0.485), (0.18, 0.485), (0.42, 0.445)):
        cyl(r, 0.05, (0, y, 0), iron, verts=12)
    cyl(0.4, 0.02, (0, 0.5, 0), mat('barrel_top', '#6b4a2b'), verts=12)
    export('load_barrel', texcoords=False)


def make_load_square_bale():
    reset(1)
    straw = mat('paint_straw', '#ffffff', rough=0.95)
    twine = mat('twine', '#c9c2a8')
    box((1.0, 1.0, 1.0), (0, 0, 0), straw, bevel=0.05)
    for x in (-0.22, 0.22):
        box((0.03, 1.01, 1.01), (x, 0, 0), twine)
    export('load_square_bale', texcoords=False)


def make_load_crate():
    """A slatted wooden crate in the unit box: frame, slats, a dark inside."""
    reset(1)
    wood = mat('paint_crate', '#ffffff', rough=0.85)
    inside = mat('crate_inside', '#3a2a1a')
    box((0.94, 0.94, 0.94), (0, 0, 0), inside)
    for sx in (-1, 1):
        for sz in (-1, 1):
            box((0.1, 1.0, 0.1), (sx * 0.45, 0, sz * 0.45), wood)
    for y in (-0.3, 0.0, 0.3):
        for s in (-1, 1):
            box((0.98, 0.18, 0.04), (0, y, s * 0.48), wood)
            box((0.04, 0.18, 0.98), (s * 0.48, y, 0), wood)
    for y in (-0.48, 0.48):
        box((0.98, 0.04, 0.98), (0, y, 0), wood)
    export('load_crate', texcoords=False)


def make_load_pumpkin():
    reset(1)
    skin = mat('paint_pumpkin', '#ffffff', rough=0.6)
    for k in range(6):
        bpy.ops.mesh.primitive_uv_sphere_add(segments=8, ring_count=6, radius=0.5, location=G(0, 0, 0))
        o = bpy.context.active_object
        o.scale = (0.55, 0.5, 0.95)
        o.rotation_euler = (0, 0, math.radians(k * 30))
        _finish(o, skin, 0, True)
    cyl(0.06, 0.18, (0, 0.5, 0), mat('stem', '#5a6a2a'), verts=6, rot=(10, 0, 0))
    export('load_pumpkin', texcoords=False)


def make_load_log():
    """A log in the unit cylinder: bark, pale cut ends with rings."""
    reset(1)
    bark = mat('paint_bark', '#ffffff', rough=0.95)
    cut = mat('log_end', '#d9b98a', rough=0.8)
    ring = mat('log_ring', '#a88656', rough=0.8)
    cyl(0.5, 0.98, (0, 0, 0), bark, verts=10)
    for sy in (-1, 1):
        cyl(0.46, 0.02, (0, sy * 0.49, 0), cut, verts=10)
        cyl(0.25, 0.025, (0, sy * 0.49, 0), ring, verts=8)
    export('load_log', texcoords=False)


def make_load_melon():
    reset(1)
    rind = mat('paint_melon', '#ffffff', rough=0.4)
    stripe = mat('melon_stripe', '#1f4f22', rough=0.4)
    sphere(0.49, (0, 0, 0), rind, segs=12)
    for k in range(5):
        bpy.ops.mesh.primitive_uv_sphere_add(segments=10, ring_count=6, radius=0.5, location=G(0, 0, 0))
        o = bpy.context.active_object
        o.scale = (0.1, 1.0, 1.0)
        o.rotation_euler = (0, 0, math.radians(k * 36))
        _finish(o, stripe, 0, True)
    export('load_melon', texcoords=False)


# ------------------------------------------------------------------ obstacles, animals, signs

def make_rock():
    """A boulder filling most of the unit box (the obstacle's collider)."""
    reset(1)
    stone = mat('rock', '#7a7670', rough=0.95)
    stone2 = mat('rock_dark', '#66625c', rough=0.95)
    ico(0.5, (0, -0.05, 0), stone, scale=(1.0, 0.95, 1.0), subdiv=2, jitter=0.12, seed=21)
    ico(0.3, (0.22, -0.25, 0.2), stone2, subdiv=1, jitter=0.15, seed=22)
    ico(0.26, (-0.25, -0.28, -0.18), stone2, subdiv=1, jitter=0.15, seed=23)
    export('rock', texcoords=False)


def make_barrier():
    """A road-works barrier filling the unit box: a striped board on two
    weighted feet, a lamp on top."""
    reset(1)
    red = mat('barrier_red', '#d62828', rough=0.5)
    white = mat('barrier_white', '#f2f2f2', rough=0.5)
    dark = mat('barrier_foot', '#2a2a2a')
    for sx in (-1, 1):
        box((0.08, 0.9, 0.08), (sx * 0.42, -0.05, 0), dark)
        box((0.18, 0.12, 0.9), (sx * 0.42, -0.44, 0), dark, bevel=0.02)
    for y in (0.05, 0.3):
        for k in range(6):
            x = -0.5 + (k + 0.5) / 6
            box((1.0 / 6, 0.18, 0.06), (x, y, 0), red if (k + (y > 0.2)) % 2 == 0 else white)
    box((0.1, 0.08, 0.1), (0.42, 0.45, 0), mat('lamp_amber', '#ff9a1a'))
    export('barrier', texcoords=False)


def make_cow():
    """A cow 2.2 m long facing +z, 1.45 m to the back; white with black patches."""
    reset(1)
    hide = mat('cow_white', '#f2efe8', rough=0.8)
    patch = mat('cow_black', '#262321', rough=0.8)
    pink = mat('cow_pink', '#e3a79a', rough=0.7)
    horn = hide
    hoof = patch
    box((0.75, 0.72, 1.6), (0, 1.08, 0), hide, bevel=0.18)
    box((0.77, 0.4, 0.5), (0, 1.18, -0.3), patch, bevel=0.12)
    box((0.5, 0.35, 0.45), (0.15, 1.0, 0.45), patch, bevel=0.1)
    for sx in (-1, 1):
        for z in (-0.6, 0.55):
            cyl(0.08, 0.72, (sx * 0.24, 0.38, z), hide, verts=6, radius2=0.1)
            box((0.13, 0.08, 0.14), (sx * 0.24, 0.04, z + 0.01), hoof)
    box((0.3, 0.14, 0.25), (0, 0.68, -0.35), pink, bevel=0.05)                       # udder
    cyl(0.1, 0.34, (0, 1.2, 0.85), hide, axis='z', verts=6, rot=(-30, 0, 0))          # neck
    box((0.34, 0.36, 0.5), (0, 1.28, 1.1), patch, bevel=0.08, rot=(25, 0, 0))         # head
    box((0.28, 0.2, 0.16), (0, 1.12, 1.33), pink, bevel=0.05)                         # muzzle
    for sx in (-1, 1):
        box((0.18, 0.06, 0.1), (sx * 0.22, 1.42, 1.0), patch, rot=(0, 0, sx * 20))    # ears
        cyl(0.025, 0.16, (sx * 0.12, 1.52, 1.0), horn, verts=5, radius2=0.01, rot=(0, 0, -sx * 35))
    cyl(0.025, 0.75, (0, 0.95, -0.82), hide, verts=5, rot=(12, 0, 0))                 # tail
    export('cow', texcoords=False)


def make_sheep():
    """A sheep 1.2 m long facing +z: a woolly body, a dark face and legs."""
    reset(1)
    wool = mat('wool', '#ece6da', rough=1.0)
    face = mat('sheep_face', '#2e2a26', rough=0.8)
    ico(0.42, (0, 0.72, 0), wool, scale=(0.85, 0.75, 1.25), subdiv=2, jitter=0.06, seed=31)
    for sx in (-1, 1):
        for z in (-0.3, 0.3):
            cyl(0.04, 0.45, (sx * 0.17, 0.23, z), face, verts=5)
        box((0.12, 0.05, 0.08), (sx * 0.13, 0.98, 0.6), face, rot=(0, 0, sx * 25))
    box((0.2, 0.24, 0.3), (0, 0.88, 0.6), face, bevel=0.06, rot=(30, 0, 0))
    ico(0.14, (0, 1.02, 0.5), wool, subdiv=1, seed=32)
    export('sheep', texcoords=False)


def make_duck():
    """A duck 0.5 m long facing +z, floating (its waterline at y 0.1)."""
    reset(1)
    white = mat('duck_white', '#f4f0e4', rough=0.7)
    green = mat('duck_head', '#2e6b3a', rough=0.4)
    bill = mat('duck_bill', '#e0a526')
    sphere(0.2, (0, 0.14, 0), white, scale=(0.8, 0.6, 1.2), segs=10)
    box((0.12, 0.08, 0.14), (0, 0.24, -0.2), white, rot=(-25, 0, 0))
    sphere(0.09, (0, 0.36, 0.2), green, segs=8)
    box((0.07, 0.03, 0.1), (0, 0.34, 0.3), bill)
    export('duck', texcoords=False)


def make_hen():
    reset(1)
    white = mat('hen_white', '#f5f0e6', rough=0.8)
    red = mat('hen_comb', '#d02a2a')
    yellow = mat('hen_beak', '#e0a526')
    sphere(0.2, (0, 0.3, 0), white, scale=(0.9, 0.85, 1.2), segs=8)
    box((0.12, 0.2, 0.1), (0, 0.38, -0.22), white, rot=(-30, 0, 0))
    sphere(0.09, (0, 0.52, 0.17), white, segs=8)
    box((0.03, 0.08, 0.1), (0, 0.62, 0.17), red)
    box((0.04, 0.03, 0.06), (0, 0.51, 0.27), yellow)
    for sx in (-1, 1):
        box((0.025, 0.14, 0.025), (sx * 0.06, 0.08, 0), yellow)
    export('hen', texcoords=False)


def sign_plate(kind):
    white = mat('sign_white', '#f4f4f4', rough=0.5)
    red = mat('sign_red', '#c8201c', rough=0.5)
    blue = mat('sign_blue', '#1f5fb0', rough=0.5)
    dark = mat('sign_back', '#7a7f86', metallic=0.5)
    black = mat('sign_black', '#1d1d1d')
    if kind == 'triangle':
        # Warning: a red-rimmed triangle, a black mark in it.
        for r, m, z in ((0.5, red, 0.0), (0.38, white, 0.012)):
            cyl(r, 0.02, (0, 0, z), m, verts=3, rot=(90, 0, 90))
        box((0.06, 0.2, 0.01), (0, 0.02, 0.025), black)
        box((0.06, 0.06, 0.01), (0, -0.14, 0.025), black)
        cyl(0.52, 0.02, (0, 0, -0.02), dark, verts=3, rot=(90, 0, 90))
    elif kind == 'round':
        # No entry: a red disc with a white bar.
        cyl(0.36, 0.025, (0, 0, 0), red, axis='z', verts=16)
        box((0.46, 0.1, 0.01), (0, 0, 0.017), white)
        cyl(0.37, 0.02, (0, 0, -0.02), dark, axis='z', verts=16)
    else:
        # Go this way: a blue disc with a white arrow up.
        cyl(0.36, 0.025, (0, 0, 0), blue, axis='z', verts=16)
        box((0.08, 0.34, 0.01), (0, -0.06, 0.017), white)
        cyl(0.14, 0.01, (0, 0.14, 0.017), white, verts=3, rot=(90, 0, 90))
        cyl(0.37, 0.02, (0, 0, -0.02), dark, axis='z', verts=16)


def make_sign(kind):
    """A road sign plate about 0.75 m across facing +z, its middle at the
    origin, with the clamp that holds it to a pole just behind (z -0.1)."""
    reset(1)
    sign_plate(kind)
    box((0.08, 0.5, 0.08), (0, 0, -0.07), mat('sign_back', '#7a7f86', metallic=0.5))
    export('sign_' + kind, texcoords=False)


def make_signpost():
    """A farm's wooden finger post, 2.4 m high, two boards pointing +x and -z."""
    reset(1)
    wood = mat('post_wood', '#7a5a3a', rough=0.9)
    board = mat('sign_board', '#e8dcb8', rough=0.8)
    edge = mat('sign_edge', '#3f6b4a', rough=0.8)
    cyl(0.07, 2.4, (0, 1.2, 0), wood, verts=6)
    cyl(0.09, 0.12, (0, 2.44, 0), wood, verts=6, radius2=0.0)
    for y, rot in ((2.05, 0), (1.7, 90)):
        a = math.radians(rot)
        cx, cz = 0.55 * math.cos(a), -0.55 * math.sin(a)
        box((1.0, 0.24, 0.05), (cx, y, cz), board, rot=(0, rot, 0))
        box((1.04, 0.04, 0.06), (cx, y + 0.12, cz), edge, rot=(0, rot, 0))
        box((1.04, 0.04, 0.06), (cx, y - 0.12, cz), edge, rot=(0, rot, 0))
        tip = 1.1
        cyl(0.17, 0.05, (tip * math.cos(a), y, -tip * math.sin(a)), board, verts=3, rot=(90, rot, 0))
    export('signpost', texcoords=False)

# ------------------------------------------------------------------ the windpump
# A farm windpump in three parts (the prop puts them together): the tower
# on the ground, the head that sits on it at 12.6 m (gearbox, tail boom and
# vane), the rotor on the head 0.9 m forward (+z) that the prop spins about z.

def obox(center, u, v, w, m):
    """A box at center whose half-axes are the game-space vectors u, v, w
    (right-handed: w along u x v), for parts at any slant."""
    from mathutils import Matrix
    bpy.ops.mesh.primitive_cube_add(size=2, location=(0, 0, 0))
    o = bpy.context.active_object
    cols = [G(*u), G(*v), G(*w), G(*center)]
    o.matrix_world = Matrix([[cols[0][r], cols[1][r], cols[2][r], cols[3][r]] for r in range(3)] + [[0, 0, 0, 1]])
    bpy.ops.object.transform_apply(location=True, rotation=True, scale=True)
    o.data.materials.append(m)
    return o


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _scale(a, k):
    n = math.sqrt(a[0] ** 2 + a[1] ** 2 + a[2] ** 2)
    return (a[0] * k / n, a[1] * k / n, a[2] * k / n)


def strut(a, b, size, m):
    """A square strut from point a to point b (game coordinates)."""
    d = _sub(b, a)
    side = _cross(d, (0, 1, 0)) if abs(d[1]) < 0.99 * math.sqrt(d[0] ** 2 + d[1] ** 2 + d[2] ** 2) else _cross(d, (1, 0, 0))
    up = _cross(side, d)
    c = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2)
    return obox(c, _scale(d, 0.5 * math.sqrt(d[0] ** 2 + d[1] ** 2 + d[2] ** 2)), _scale(up, size / 2), _scale(side, size / 2), m)


def make_windmill_tower():
    reset(1)
    steel = mat('steel_galv', '#7d838a', metallic=0.5, rough=0.5)
    dark = mat('steel_dark', '#4a4f55', metallic=0.4, rough=0.6)
    H = 12.2

    def corner(y, sx, sz):
        r = 1.25 - (1.25 - 0.55) * y / H
        return (sx * r, y, sz * r)
    corners = ((1, 1), (1, -1), (-1, -1), (-1, 1))
    for sx, sz in corners:
        strut(corner(0, sx, sz), corner(H, sx, sz), 0.12, steel)
    levels = (0.3, 3.4, 7.0, 10.2, H - 0.1)
    for y in levels[1:]:
        for k in range(4):
            strut(corner(y, *corners[k]), corner(y, *corners[(k + 1) % 4]), 0.07, steel)
    # Cross braces, one diagonal a panel, turning the other way on the next.
    for i in range(len(levels) - 1):
        for k in range(4):
            a, b = corners[k], corners[(k + 1) % 4]
            lo, hi = levels[i], levels[i + 1]
            if (i + k) % 2:
                strut(corner(lo, *a), corner(hi, *b), 0.05, steel)
            else:
                strut(corner(lo, *b), corner(hi, *a), 0.05, steel)
    # A small platform under the head, the pump rod down the middle, the
    # pump head and its spout at the foot, concrete footings.
    box((1.3, 0.08, 1.3), (0, H, 0), dark)
    cyl(0.03, H - 0.8, (0, 0.8 + (H - 0.8) / 2, 0), dark, verts=4)
    cyl(0.16, 0.9, (0, 0.45, 0), dark, verts=8)
    box((0.1, 0.1, 0.5), (0, 0.7, 0.35), dark)
    for sx, sz in corners:
        box((0.45, 0.3, 0.45), (sx * 1.25, 0.1, sz * 1.25), dark)
    export('windmill_tower', texcoords=False)


def make_windmill_head():
    reset(1)
    dark = mat('steel_dark', '#4a4f55', metallic=0.4, rough=0.6)
    vane = mat('vane_red', '#b23a2e', metallic=0.3, rough=0.5)
    cyl(0.32, 0.12, (0, -0.3, 0), dark, verts=10)                       # turntable
    box((0.55, 0.55, 1.1), (0, 0.05, 0.2), dark, bevel=0.08)             # gearbox
    cyl(0.09, 0.5, (0, 0.05, 0.8), dark, axis='z', verts=8)              # shaft to the rotor
    strut((0, 0.1, -0.3), (0, 0.3, -3.0), 0.1, dark)                     # tail boom, rising a little
    strut((0, -0.15, -0.3), (0, 0.25, -2.2), 0.05, dark)                 # its brace
    # The vane: a flat plate across the wind at the boom's end.
    obox((0, 0.9, -2.6), (0, 0, 0.8), (0, 0.75, 0), (-0.025, 0, 0), vane)
    export('windmill_head', texcoords=False)


def make_windmill_rotor():
    """Twelve curved-looking blades between two rims, pitched into the wind; 5.8 m across."""
    reset(1)
    blade = mat('blade', '#c7ccd1', metallic=0.5, rough=0.45)
    dark = mat('steel_dark', '#4a4f55', metallic=0.4, rough=0.6)
    cyl(0.25, 0.3, (0, 0, 0), dark, axis='z', verts=10)
    for k in range(12):
        a = math.radians(k * 30)
        radial = (-math.sin(a), math.cos(a), 0.0)
        tangent = (math.cos(a), math.sin(a), 0.0)
        p = math.radians(25)
        # A blade from r 0.6 to 2.9, pitched 25 degrees about its length.
        width = (tangent[0] * math.cos(p), tangent[1] * math.cos(p), math.sin(p))
        thick = _cross(radial, width)
        obox((radial[0] * 1.75, radial[1] * 1.75, 0), _scale(radial, 1.15), _scale(width, 0.25), _scale(thick, 0.015), blade)
        strut((0, 0, 0), (radial[0] * 0.65, radial[1] * 0.65, 0), 0.05, dark)          # spoke
    for r in (1.2, 2.6):
        bpy.ops.mesh.primitive_torus_add(major_segments=16, minor_segments=3, major_radius=r, minor_radius=0.025,
                                         location=G(0, 0, 0.02))
        o = bpy.context.active_object
        o.rotation_euler = (math.radians(90), 0, 0)
        _finish(o, dark, 0, False)
    export('windmill_rotor', texcoords=False)


# ------------------------------------------------------------------ the park and the pond

def ring_band(r0, r1, y0, y1, n, m, rx=1.0, rz=1.0, jitter=None, flip=False):
    """A band between two rings (radii r0 at height y0, r1 at y1), stretched
    by rx, rz. It faces up as the radius grows and inwards as it rises (a
    bank sloping up from water); flip turns it (a wall's outside, a top
    narrowing inwards)."""
    def pt(r, y, k):
        a = 2 * math.pi * k / n
        j = jitter(k) if jitter else 1.0
        return (r * j * rx * math.cos(a), y, r * j * rz * math.sin(a))
    verts = [pt(r0, y0, k) for k in range(n)] + [pt(r1, y1, k) for k in range(n)]
    faces = [[k, (k + 1) % n, n + (k + 1) % n, n + k] for k in range(n)]
    return poly(verts, [f[::-1] for f in faces] if flip else faces, m)


def make_fountain():
    """The park's fountain, 6.4 m across: an octagonal stone basin with a
    broad rim at 0.6 m (the water's surface is the prop's own, at 0.5 m), a
    fluted pedestal and an upper bowl the jet rises from."""
    reset(1)
    stone = mat('stone', '#a9a49a', rough=0.9)
    dark = mat('stone_dark', '#8a857c', rough=0.9)
    n = 8
    R = 3.2 / math.cos(math.pi / n)   # the flats of the octagon at 3.2 m
    ring_band(R, R, 0.0, 0.62, n, stone, flip=True)                                  # outer wall
    ring_band(R, R - 0.35, 0.62, 0.62, n, stone, flip=True)                          # the rim's top
    ring_band(R - 0.35, R - 0.35, 0.62, 0.3, n, dark, flip=True)                     # inner wall, down to below the water
    ring_band(R + 0.05, R + 0.05, 0.56, 0.68, n, stone, flip=True)                   # the rim's lip
    ring_band(R + 0.05, R - 0.3, 0.68, 0.68, n, stone, flip=True)
    ring_band(R - 0.35, 0.0, 0.3, 0.3, n, dark, flip=True)                           # the floor under the water
    # Pedestal and the upper bowl.
    cyl(0.45, 0.25, (0, 0.45, 0), stone, verts=8)
    cyl(0.28, 1.0, (0, 1.0, 0), stone, verts=8, radius2=0.22)
    cyl(0.9, 0.25, (0, 1.55, 0), stone, verts=12, radius2=0.3)            # bowl's underside
    ring_band(0.9, 0.9, 1.67, 1.78, 12, stone, flip=True)
    ring_band(0.9, 0.75, 1.78, 1.78, 12, stone, flip=True)
    ring_band(0.75, 0.75, 1.78, 1.7, 12, stone, flip=True)
    cyl(0.75, 0.02, (0, 1.72, 0), mat('water_bowl', '#6fa8d6', rough=0.1), verts=12)
    export('fountain', texcoords=False)


def make_bench():
    """A park bench 1.8 m long (x), seat at 0.45 m, its back on -z: wooden
    slats on two cast-iron ends with armrests."""
    reset(1)
    wood = mat('bench_wood', '#7a5232', rough=0.8)
    iron = mat('bench_iron', '#2e3236', metallic=0.5, rough=0.5)
    for k in range(3):
        box((1.8, 0.04, 0.13), (0, 0.45, 0.17 - k * 0.16), wood)
    for k in range(3):
        box((1.8, 0.11, 0.035), (0, 0.62 + k * 0.13, -0.22 - k * 0.025), wood, rot=(-10, 0, 0))
    for sx in (-1, 1):
        x = sx * 0.78
        strut((x, 0.0, 0.2), (x, 0.43, 0.2), 0.05, iron)                    # front leg
        strut((x, 0.0, -0.22), (x, 0.43, -0.16), 0.05, iron)                # back leg
        strut((x, 0.43, -0.16), (x, 0.95, -0.29), 0.05, iron)               # back support
        strut((x, 0.43, 0.22), (x, 0.43, -0.2), 0.05, iron)                 # seat rail
        strut((x, 0.66, 0.24), (x, 0.66, -0.2), 0.045, iron)                # armrest
        strut((x, 0.43, 0.2), (x, 0.66, 0.24), 0.04, iron)
    export('bench', texcoords=False)


def make_pond_bank():
    """The pond's muddy bank round water 16 x 11 m: from under the water's
    edge it rises to a low lip and falls to the grass at an uneven edge about
    18.5 x 13.5 m, with a few stones on it."""
    reset(1)
    mud = mat('mud', '#7d6848', rough=0.95)
    wet = mat('mud_wet', '#5e4d36', rough=0.6)
    stone = mat('stone', '#8c8c8c', rough=0.9)
    n = 28
    import random
    rng = random.Random(21)
    wob = [1.0 + rng.uniform(-0.05, 0.06) for _ in range(n)]
    out = [1.0 + rng.uniform(-0.03, 0.09) for _ in range(n)]
    # Rings from under the water's edge out to the grass, sharing their points:
    # (radius along x, along z, height, how much of the outer wobble).
    rings = ((7.7, 7.7 * 0.69, 0.02, 0.0), (8.15, 8.15 * 0.69, 0.075, 0.2), (8.7, 8.7 * 0.7, 0.1, 0.6), (9.3, 9.3 * 0.73, 0.0, 1.0))
    verts = []
    for rx_, rz_, y, w in rings:
        for k in range(n):
            a = 2 * math.pi * k / n
            j = wob[k] * (1 - w) + out[k] * w
            verts.append((rx_ * j * math.cos(a), y, rz_ * j * math.sin(a)))
    for i, m in ((0, wet), (1, mud), (2, mud)):
        faces = [[i * n + k, i * n + (k + 1) % n, (i + 1) * n + (k + 1) % n, (i + 1) * n + k] for k in range(n)]
        poly(verts, faces, m)
    # The pond's floor, darker, under the water.
    verts = [(0, 0.01, 0)] + [(7.8 * wob[k] * math.cos(2 * math.pi * k / n), 0.02, 7.8 * 0.69 * wob[k] * math.sin(2 * math.pi * k / n))
                              for k in range(n)]
    poly(verts, [[0, (k + 1) % n + 1, k + 1] for k in range(n)], wet)
    for i, (x, z, s_) in enumerate(((8.8, 1, 1.1), (-8.6, -2, 0.8), (6, -5.8, 0.9), (-4, 6.2, 0.7), (2.5, 6.4, 0.5))):
        ico(s_ * 0.5, (x, 0.12, z), stone, scale=(1.0, 0.55, 0.8), subdiv=1, jitter=0.18, seed=30 + i)
    export('pond_bank', texcoords=False)


def make_reeds():
    """A clump of reeds 1.4 m high round its foot: blades leaning out and
    three brown cattail heads."""
    reset(1)
    green = mat('reed', '#6f8a36', rough=0.9)
    head = mat('cattail', '#5a3a22', rough=0.9)
    for k in range(6):
        a = 2 * math.pi * k / 6 + 0.3
        lean = 0.12 + 0.05 * (k % 3)
        top = (math.cos(a) * lean * 2.2, 1.0 + 0.35 * ((k * 7) % 3) / 2, math.sin(a) * lean * 2.2)
        base = (math.cos(a) * 0.08, 0, math.sin(a) * 0.08)
        # A blade: a thin triangle-section spike from the foot to its tip.
        side = _scale(_cross(_sub(top, base), (0, 1, 0)), 0.025)
        verts = [(base[0] - side[0], 0, base[2] - side[2]), (base[0] + side[0], 0, base[2] + side[2]),
                 (base[0] + math.cos(a) * 0.03, 0, base[2] + math.sin(a) * 0.03), top]
        poly(verts, [[0, 1, 3], [1, 2, 3], [2, 0, 3], [1, 0, 3], [2, 1, 3], [0, 2, 3]], green)
        if k % 2 == 0:
            cyl(0.03, 0.22, (top[0] * 0.8, top[1] * 0.8 + 0.05, top[2] * 0.8), head, verts=5)
    export('reeds', texcoords=False)


def make_lily_pad():
    """A lily pad 1 m across with its notch, flat on the water; the cup of a
    flower on it."""
    reset(1)
    leaf = mat('lily_leaf', '#3f8f3a', rough=0.7)
    n = 10
    verts = [(0, 0, 0)] + [(0.5 * math.cos(a), 0, 0.5 * math.sin(a))
                           for a in (math.radians(20 + 320 * k / (n - 1)) for k in range(n))]
    poly(verts, [[0, k + 2, k + 1] for k in range(n - 1)], leaf)
    cyl(0.09, 0.08, (0.15, 0.04, -0.1), mat('lily_flower', '#f3d6e4', rough=0.6), verts=6, radius2=0.13)
    export('lily_pad', texcoords=False)


# ------------------------------------------------------------------ field edges

def make_field_marker():
    """A field's corner stake, 1.1 m: a square post pointed at the foot,
    painted white with red bands and a red pennant near its top (the one
    made for the driving seat to find the corners)."""
    reset(1)
    white = mat('marker_white', '#f2efe6', rough=0.7)
    red = mat('marker_red', '#e63b2e', rough=0.6)
    box((0.08, 1.05, 0.08), (0, 0.58, 0), white)
    for y in (0.62, 0.86, 1.08):
        box((0.09, 0.09, 0.09), (0, y, 0), red)
    # The pennant: a thin wedge off the post's side, both faces shown.
    verts = [(0.04, 1.07, 0), (0.04, 0.83, 0), (0.36, 0.95, 0)]
    poly(verts, [[0, 1, 2], [2, 1, 0]], red)
    export('field_marker', texcoords=False)


# ------------------------------------------------------------------ the garage

def make_garage_stand():
    """The garage's turntable, 5.6 m across with its top at 0.01 m: a steel
    deck of tread plates in a ring of darker steel, a bevelled rim and a
    skirt with a band of little lamps round it."""
    reset(2)
    deck = mat('stand_deck', '#8e939a', metallic=0.6, rough=0.35)
    ring = mat('stand_ring', '#6d7278', metallic=0.6, rough=0.4)
    lamp = mat('lamp_stand', '#ffe9b0')
    n = 40
    R = 2.8
    ring_band(R, R, -0.11, -0.02, n, ring, flip=True)                     # the skirt
    ring_band(R, R - 0.05, -0.02, 0.01, n, ring, flip=True)               # the bevel
    ring_band(R - 0.05, 2.45, 0.01, 0.01, n, ring, flip=True)             # the outer ring
    ring_band(2.45, 0.0, 0.012, 0.012, n, deck, flip=True)                # the deck
    # Tread plates: raised bars in a herringbone over the deck (flat quads just above it).
    for i in range(-7, 8):
        for j in range(-7, 8):
            x, z = i * 0.3, j * 0.3
            if math.hypot(x, z) > 2.3:
                continue
            a = math.radians(45 if (i + j) % 2 else -45)
            c, s_ = math.cos(a) * 0.08, math.sin(a) * 0.08
            w = 0.018
            pts = [(x - c - s_ * w / 0.08, 0.016, z - s_ + c * w / 0.08), (x - c + s_ * w / 0.08, 0.016, z - s_ - c * w / 0.08),
                   (x + c + s_ * w / 0.08, 0.016, z + s_ - c * w / 0.08), (x + c - s_ * w / 0.08, 0.016, z + s_ + c * w / 0.08)]
            # Facing up: the order whose turn is anticlockwise seen from above.
            ax, az = pts[1][0] - pts[0][0], pts[1][2] - pts[0][2]
            bx, bz = pts[2][0] - pts[0][0], pts[2][2] - pts[0][2]
            poly(pts, [[0, 1, 2, 3] if az * bx - ax * bz > 0 else [3, 2, 1, 0]], ring)
    for k in range(24):
        # A flat lamp on the skirt, facing out.
        a0, a1 = 2 * math.pi * (k + 0.4) / 24, 2 * math.pi * (k + 0.6) / 24
        r = R + 0.004
        pts = [(r * math.cos(a0), -0.08, r * math.sin(a0)), (r * math.cos(a1), -0.08, r * math.sin(a1)),
               (r * math.cos(a1), -0.05, r * math.sin(a1)), (r * math.cos(a0), -0.05, r * math.sin(a0))]
        poly(pts, [[3, 2, 1, 0]], lamp)
    export('garage_stand', texcoords=False)


# The workshop round the turntable, seen from the garage's camera (at z -12.5
# looking along +z, so +x is the screen's left). Muted, darker colours than
# any tractor so the tractor stays what the eye goes to.

def face_quad(x0, y0, x1, y1, z, m):
    """A flat rectangle facing the garage's camera (-z) at depth z."""
    return poly([(x0, y0, z), (x0, y1, z), (x1, y1, z), (x1, y0, z)], [[0, 1, 2, 3]], m)


def make_garage_wall():
    """The back wall of the workshop, 26 m wide and 7 m high at z 7: ribbed
    steel sheeting over a dark kick plate, a girt and a band of high windows
    with daylight in them, a big sliding door on its rail with a cross brace,
    and a lamp with an enamel shade hanging over the workbench."""
    reset(1)
    sheet = mat('garage_sheet', '#4f565c', metallic=0.3, rough=0.7)
    trim = mat('garage_trim', '#30343a', metallic=0.4, rough=0.6)
    light = mat('lamp_garage_window', '#a7b1b4')
    # The sheeting: a zig-zag of 0.25 m ribs across the whole wall.
    W, H, Z, rib = 13.0, 7.0, 7.0, 0.25
    n = int(2 * W / rib)
    verts = []
    for k in range(n + 1):
        x = W - k * rib
        z = Z - (0.06 if k % 2 else 0.0)
        verts += [(x, 0.0, z), (x, H, z)]
    # Going from +x to -x (screen left to right); facing the camera.
    faces = [[2 * k + 2, 2 * k + 3, 2 * k + 1, 2 * k] for k in range(n)]
    poly(verts, faces, sheet)
    # The kick plate along the floor and the girt under the windows.
    box((2 * W, 0.7, 0.12), (0, 0.35, Z - 0.1), trim)
    box((2 * W, 0.18, 0.14), (0, 3.45, Z - 0.12), trim)
    box((2 * W, 0.14, 0.14), (0, 4.95, Z - 0.12), trim)
    # The high windows: glowing panes between the girts, split by mullions
    # (none behind the screen's title at the top left).
    for x0 in (4.0, -2.5, -7.0):
        face_quad(x0 - 3.2, 3.6, x0, 4.85, Z - 0.07, light)
        for k in range(5):
            box((0.08, 1.3, 0.1), (x0 - 3.2 * k / 4, 4.22, Z - 0.12), trim)
    # The sliding door, 4.2 x 3.3 m, behind and right of the stand; its rail above.
    dx0, dx1, dy = -0.6, -4.8, 3.3
    box((6.8, 0.16, 0.16), (-3.2, dy + 0.12, Z - 0.3), trim)
    box((abs(dx1 - dx0), dy, 0.08), ((dx0 + dx1) / 2, dy / 2, Z - 0.22), trim)
    for x in (dx0 - 0.08, dx1 + 0.08):
        box((0.16, dy, 0.1), (x, dy / 2, Z - 0.3), trim)
    for y in (0.1, dy / 2, dy - 0.1):
        box((abs(dx1 - dx0), 0.16, 0.1), ((dx0 + dx1) / 2, y, Z - 0.3), trim)
    ang = math.degrees(math.atan2(dy / 2 - 0.2, abs(dx1 - dx0) - 0.2))
    for (cy, a) in ((dy * 0.25 + 0.05, ang), (dy * 0.75 - 0.05, -ang)):
        box((math.hypot(abs(dx1 - dx0), dy / 2) - 0.2, 0.14, 0.1), ((dx0 + dx1) / 2, cy, Z - 0.31), trim, rot=(0, 0, a))
    # The door stands a hand's width open: daylight down its edge.
    face_quad(dx0, 0.0, dx0 + 0.35, dy, Z - 0.05, light)
    # The hanging lamp over the bench: a cable, an enamel shade, the bulb.
    lx, lz = 5.4, 6.1
    box((0.03, 3.6, 0.03), (lx, 5.1, lz), trim)
    cyl(0.09, 0.18, (lx, 3.32, lz), trim, verts=8)
    cyl(0.45, 0.28, (lx, 3.1, lz), trim, verts=12, radius2=0.1)
    cyl(0.14, 0.05, (lx, 2.95, lz), light, verts=8)
    export('garage_wall', texcoords=False)

def make_garage_room():
    """The rest of the workshop round the garage's camera (drawn without a
    shadow, as the sun's light in the room comes in through it): the side
    walls, sheeting in wider ribs from the back wall to behind the camera,
    each with its kick plate; the roof, sheeting on steel beams with two
    strips of roof light; and a lamp like the bench's over the turntable,
    above the top of the picture (its light on the tractor is the scene's).
    Little of it is seen on a 16:9 screen; a wider one shows the side
    walls' far ends."""
    reset(1)
    sheet = mat('garage_sheet', '#4f565c', metallic=0.3, rough=0.7)
    trim = mat('garage_trim', '#30343a', metallic=0.4, rough=0.6)
    light = mat('lamp_garage_window', '#a7b1b4')
    W, H, Z = 13.0, 7.0, 7.0
    box((0.03, 1.4, 0.03), (0, 6.3, 0.5), trim)
    cyl(0.5, 0.3, (0, 5.45, 0.5), trim, verts=12, radius2=0.1)
    cyl(0.16, 0.05, (0, 5.28, 0.5), light, verts=8)
    D = -14.0
    for sx in (-1, 1):
        wide, n = 0.5, int((Z - D) / 0.5)
        verts = []
        for k in range(n + 1):
            verts += [(sx * (W - (0.06 if k % 2 else 0.0)), 0.0, D + k * wide), (sx * (W - (0.06 if k % 2 else 0.0)), H, D + k * wide)]
        faces = [[2 * k, 2 * k + 1, 2 * k + 3, 2 * k + 2] for k in range(n)]
        poly(verts, faces if sx < 0 else [f[::-1] for f in faces], sheet)
        box((0.12, 0.7, Z - D), (sx * (W - 0.1), 0.35, (Z + D) / 2), trim)
    poly([(-W, H, D), (W, H, D), (W, H, Z), (-W, H, Z)], [[0, 1, 2, 3]], sheet)
    for z in (-9.0, -3.0, 3.0):
        box((2 * W, 0.4, 0.2), (0, H - 0.2, z), trim)
    for x in (-6.0, 6.0):
        poly([(x - 1.0, H - 0.01, D + 2), (x + 1.0, H - 0.01, D + 2), (x + 1.0, H - 0.01, Z - 1), (x - 1.0, H - 0.01, Z - 1)],
             [[0, 1, 2, 3]], light)
    export('garage_room', texcoords=False)


def make_garage_props():
    """What stands along the workshop's back wall: a workbench with a vice and
    a tool board over it, a steel shelf unit with crates and cans, and tyres
    stacked at the side."""
    reset(1)
    wood = mat('garage_wood', '#6e5c48', rough=0.8)
    steel = mat('garage_steel', '#3f4347', metallic=0.5, rough=0.5)
    rubber = mat('garage_rubber', '#232323', rough=0.9)
    # The workbench against the wall at x 4-7, 0.9 m high.
    bx, bz = 5.4, 6.45
    box((2.6, 0.08, 0.8), (bx, 0.92, bz), wood)
    box((2.5, 0.05, 0.7), (bx, 0.3, bz), wood)
    for sx in (-1.2, 1.2):
        for sz in (-0.34, 0.34):
            box((0.07, 0.88, 0.07), (bx + sx, 0.44, bz + sz), steel)
    box((0.2, 0.14, 0.22), (bx + 0.95, 1.03, bz - 0.3), steel)                  # the vice
    box((0.05, 0.05, 0.3), (bx + 0.95, 1.05, bz - 0.5), steel)
    box((0.4, 0.25, 0.3), (bx - 0.7, 1.08, bz - 0.05), steel)                   # a toolbox
    # The tool board: a panel of boards and dark tool shapes hung on it.
    tz = 6.86
    box((2.5, 1.3, 0.04), (bx, 2.05, tz), wood)
    tf = tz - 0.03
    face_quad(bx + 0.9, 1.6, bx + 0.96, 2.3, tf, steel)                      # hammer
    face_quad(bx + 0.8, 2.22, bx + 1.06, 2.34, tf, steel)
    face_quad(bx + 0.45, 1.55, bx + 0.52, 2.4, tf, steel)                    # spanners
    face_quad(bx + 0.25, 1.65, bx + 0.31, 2.4, tf, steel)
    face_quad(bx + 0.05, 1.75, bx + 0.1, 2.4, tf, steel)
    face_quad(bx - 0.45, 1.7, bx - 0.1, 2.35, tf, steel)                     # a saw
    face_quad(bx - 0.55, 2.2, bx - 0.45, 2.45, tf, wood)
    poly([(bx - 1.15, 2.5, tf), (bx - 0.7, 2.5, tf), (bx - 0.7, 2.35, tf)], [[0, 1, 2]], steel)  # a coil
    face_quad(bx - 1.1, 1.55, bx - 0.75, 1.9, tf, steel)
    # The shelf unit behind the panel's side, at x -6.5 to -9.
    sx0, sx1, sz = -6.2, -9.2, 6.5
    for x in (sx0, sx1):
        for z in (sz - 0.3, sz + 0.3):
            box((0.06, 2.6, 0.06), (x, 1.3, z), steel)
    for y in (0.3, 1.0, 1.7, 2.4):
        box((abs(sx1 - sx0) + 0.1, 0.05, 0.66), ((sx0 + sx1) / 2, y, sz), steel)
    crates = [(-6.7, 0.32, 0.6, 0.4), (-7.5, 0.32, 0.7, 0.5), (-8.6, 1.02, 0.7, 0.45), (-6.9, 1.72, 0.8, 0.35),
              (-8.2, 2.42, 0.9, 0.3)]
    for x, y, w, h in crates:
        box((w, h, 0.5), (x, y + h / 2, sz), wood)
    for x, y in ((-7.6, 1.02), (-7.3, 1.02), (-8.7, 1.72), (-6.7, 2.42)):
        cyl(0.12, 0.3, (x, y + 0.15, sz - 0.05), steel, verts=8)
    # Tyres stacked at the left edge, and one leant against the stack.
    for k, (x, z) in enumerate(((8.6, 5.6), (8.55, 5.62), (8.62, 5.58), (8.58, 5.61))):
        cyl(0.6, 0.34, (x, 0.17 + 0.35 * k, z), rubber, verts=14)
        cyl(0.3, 0.35, (x, 0.17 + 0.35 * k, z), steel, verts=8)
    cyl(0.75, 0.4, (7.3, 0.75, 5.9), rubber, verts=14, rot=(80, 25, 0))
    export('garage_props', texcoords=False)


def make_garage_floor():
    """The workshop floor, 26 x 16 m from z -9 to 7 at y 0: concrete slabs
    with dark joints between them, an oil stain beside the stand and painted
    lines marking the walkway along the back wall."""
    reset(1)
    concrete = mat('garage_concrete', '#6f6b64', rough=0.9)
    marks = mat('garage_joints', '#48453f', rough=0.9)
    paint = mat('garage_lines', '#a38a3c', rough=0.7)
    X, Z0, Z1 = 13.0, -9.0, 7.0

    def flat(x0, z0, x1, z1, y, m):
        # Facing up.
        return poly([(x0, y, z0), (x0, y, z1), (x1, y, z1), (x1, y, z0)], [[0, 1, 2, 3]], m)
    flat(-X, Z0, X, Z1, 0.0, concrete)
    slab = 3.5
    x = -X + 1.5
    while x < X:
        flat(x - 0.03, Z0, x + 0.03, Z1, 0.003, marks)
        x += slab
    z = Z0 + 1.0
    while z < Z1:
        flat(-X, z - 0.03, X, z + 0.03, 0.003, marks)
        z += slab
    # An oil stain by the bench: a blot of a few overlapping discs.
    for (cx, cz, r) in ((4.2, 3.6, 0.55), (4.7, 3.9, 0.35), (3.8, 3.3, 0.3)):
        n = 10
        verts = [(cx, 0.005, cz)] + [(cx + r * math.cos(2 * math.pi * k / n) * (1 + 0.25 * math.sin(3 * k)), 0.005,
                                       cz + r * 0.8 * math.sin(2 * math.pi * k / n)) for k in range(n)]
        poly(verts, [[0, 1 + (k + 1) % n, 1 + k] for k in range(n)], marks)
    # The walkway's lines along the back wall, with hatching at the door.
    for zl in (4.6, 4.75):
        flat(-X, zl - 0.05, X, zl + 0.05, 0.006, paint)
    for k in range(6):
        xa = -1.0 - k * 0.7
        poly([(xa, 0.006, 4.8), (xa - 0.35, 0.006, 4.8), (xa - 0.85, 0.006, 6.6), (xa - 0.5, 0.006, 6.6)],
             [[0, 1, 2, 3]], paint)
    export('garage_floor', texcoords=False)


# ------------------------------------------------------------------ the parking destination

def make_beacon():
    """The destination's beacon, seen from across the map: a column of light
    9 m high over the middle of the parking pad, see-through (the tractor
    parks in it; nothing solid), a brighter core, a glowing ring where it
    meets the ground and a chevron over it pointing down."""
    reset(1)
    beam = mat('lamp_beam', '#ffd23f', alpha=0.28)
    core = beam
    solid = mat('lamp_chevron', '#ffd23f')

    def tube(r, y0, y1, m, n=12):
        # Sides only: open at both ends.
        verts = [(r * math.cos(2 * math.pi * k / n), y, r * math.sin(2 * math.pi * k / n)) for y in (y0, y1) for k in range(n)]
        faces = [[k, n + k, n + (k + 1) % n, (k + 1) % n] for k in range(n)]
        poly(verts, faces, m)
    tube(0.7, 0.05, 9.0, beam)
    tube(0.22, 0.05, 9.0, core, n=8)
    # The ring on the ground: a flat band 0.9 to 1.2 m out.
    n = 16
    verts = [(r * math.cos(2 * math.pi * k / n), 0.06, r * math.sin(2 * math.pi * k / n)) for r in (0.9, 1.2) for k in range(n)]
    poly(verts, [[k, (k + 1) % n, n + (k + 1) % n, n + k] for k in range(n)], solid)
    # A chevron 1.6 m wide pointing down, turned four ways so it reads from any side.
    prof = [(0, -0.7), (0.8, 0.1), (0.8, 0.55), (0, -0.25), (-0.8, 0.55), (-0.8, 0.1)]
    for k in range(2):
        o = prism(prof, -0.08, 0.08, solid)
        o.location = G(0, 10.2, 0)
        o.rotation_euler = (0, 0, math.radians(90 * k))
    export('beacon', texcoords=False)


def make_parking_pad():
    """The parking bay of a transport level, flat on the ground: 9 x 12 m
    (x by z), its surface in paint (the level's colour), a white frame, a
    big P in the middle and hatched ends; a few centimetres thick at most,
    so it never reads as a block (and nothing stands on it to hit)."""
    reset(1)
    paint = mat('paint_pad', '#ffffff', rough=0.8)
    white = mat('pad_lines', '#f2f2f2', rough=0.6)
    hatch = mat('pad_hatch', '#f2c230', rough=0.6)
    W, L, y0, y1 = 4.5, 6.0, 0.035, 0.042

    def quad(x0, z0, x1, z1, m, y=y1):
        poly([(x0, y, z0), (x0, y, z1), (x1, y, z1), (x1, y, z0)], [[0, 1, 2, 3]], m)
    # The surface and its bevelled rim down to the ground.
    top = [(-W, y0, -L), (-W, y0, L), (W, y0, L), (W, y0, -L)]
    low = [(-W - 0.08, 0.0, -L - 0.08), (-W - 0.08, 0.0, L + 0.08), (W + 0.08, 0.0, L + 0.08), (W + 0.08, 0.0, -L - 0.08)]
    faces = [[0, 1, 2, 3]] + [[4 + k, 4 + (k + 1) % 4, (k + 1) % 4, k] for k in range(4)]
    poly(top + low, faces, paint)
    # The frame, 0.25 m wide.
    f = 0.25
    quad(-W, -L, -W + f, L, white)
    quad(W - f, -L, W, L, white)
    quad(-W + f, -L, W - f, -L + f, white)
    quad(-W + f, L - f, W - f, L, white)
    # Hatched strips across both ends, inside the frame.
    for sz in (-1, 1):
        zin, zout = sz * (L - f - 1.0), sz * (L - f)
        for k in range(6):
            x = -W + f + 0.3 + k * 1.4
            a, b = (x, zin), (x + 0.6, zin)
            c, d = (x + 1.0, zout), (x + 0.4, zout)
            pts = [(a[0], y1, a[1]), (b[0], y1, b[1]), (c[0], y1, c[1]), (d[0], y1, d[1])]
            if sz < 0:
                pts = pts[::-1]
            poly(pts, [[3, 2, 1, 0]] if sz > 0 else [[3, 2, 1, 0]], hatch)
    # The P, 4.5 m tall, read from the driving seat approaching along +z (the
    # driver's right is -x): a stem and a bowl of quads, its open side on the stem.
    sx, h, t = 0.9, 4.5, 0.55
    zb, zt = -h / 2, h / 2
    quad(sx - t / 2, zb, sx + t / 2, zt, white)
    cx, cz, rout, rin = sx - t / 2, zt - 1.05, 1.05, 1.05 - t
    n = 10
    for k in range(n):
        a0, a1 = -math.pi / 2 + math.pi * k / n, -math.pi / 2 + math.pi * (k + 1) / n
        p = [(cx - rin * math.cos(a0), cz + rin * math.sin(a0)), (cx - rout * math.cos(a0), cz + rout * math.sin(a0)),
             (cx - rout * math.cos(a1), cz + rout * math.sin(a1)), (cx - rin * math.cos(a1), cz + rin * math.sin(a1))]
        poly([(x, y1, z) for x, z in p], [[0, 1, 2, 3]], white)
    export('parking_pad', texcoords=False)


BUILDERS = {'wheat_tuft': make_wheat_tuft, 'arrow': make_arrow, 'plough': make_plough, 'seeder': make_seeder, 'sprayer': make_sprayer,
            'header': make_header}
BUILDERS.update({'crop_sprout': make_crop_sprout, 'hitch_drawbar': make_hitch_drawbar, 'corn_patch': make_corn_patch, 'corn_canopy': make_corn_canopy})
BUILDERS.update({'wheat_tuft_lod1': lambda: make_wheat_tuft(1), 'wheat_tuft_lod2': lambda: make_wheat_tuft(2)})
BUILDERS.update({
    'person_thigh': make_person_thigh, 'person_shin': make_person_shin,
    'person_upper_arm': make_person_upper_arm, 'person_forearm': make_person_forearm,
    'farmer_torso': lambda: make_person_torso('farmer_torso', True),
    'person_torso': lambda: make_person_torso('person_torso', False),
    'farmer_head': lambda: make_person_head('farmer_head', True),
    'person_head': lambda: make_person_head('person_head', False),
    'farmer_seated': make_farmer_seated,
    'tree_oak': make_oak, 'tree_pine': make_pine, 'tree_birch': make_birch, 'tree_poplar': make_poplar,
    'tree_apple': make_apple, 'barn': make_barn, 'silo': make_silo, 'farmhouse': make_farmhouse,
    'fence_post': make_fence_post, 'hay_bale': make_hay_bale, 'car': make_car, 'street_lamp': make_street_lamp,
    'window_band': make_window_band, 'yard_lamp': make_yard_lamp, 'shop_door': make_shop_door,
    'roof_gable': make_roof_gable, 'roof_flat': make_roof_flat, 'roof_plant': make_roof_plant,
    'trolley': make_trolley, 'trolley_deck': make_trolley_deck, 'load_round_bale': make_load_round_bale,
    'load_sack': make_load_sack, 'load_drum': make_load_drum, 'load_barrel': make_load_barrel,
    'load_square_bale': make_load_square_bale, 'load_crate': make_load_crate, 'load_pumpkin': make_load_pumpkin,
    'load_log': make_load_log, 'load_melon': make_load_melon, 'rock': make_rock, 'barrier': make_barrier,
    'cow': make_cow, 'sheep': make_sheep, 'duck': make_duck, 'hen': make_hen,
    'sign_triangle': lambda: make_sign('triangle'), 'sign_round': lambda: make_sign('round'),
    'sign_arrow': lambda: make_sign('arrow'), 'signpost': make_signpost,
    'windmill_tower': make_windmill_tower, 'windmill_head': make_windmill_head, 'windmill_rotor': make_windmill_rotor,
    'fountain': make_fountain, 'bench': make_bench, 'pond_bank': make_pond_bank, 'reeds': make_reeds,
    'lily_pad': make_lily_pad, 'field_marker': make_field_marker,
    'garage_stand': make_garage_stand, 'garage_wall': make_garage_wall, 'garage_room': make_garage_room,
    'garage_props': make_garage_props, 'garage_floor': make_garage_floor, 'beacon': make_beacon, 'parking_pad': make_parking_pad,
})
for _n in TRACTORS:
    BUILDERS[_n] = (lambda n: lambda: make_tractor(n))(_n)
for _n, (_c, _l, _d) in WHEELS.items():
    BUILDERS[_n] = (lambda n, c, l, d: lambda: make_wheel(n, c, l, d))(_n, _c, _l, _d)


# Models drawn in numbers or far away get two coarser levels, made by the
# same builders with less detail.
WITH_LEVELS = sorted(WHEELS) + [
    'corn_patch', 'corn_canopy', 'car', 'tree_oak', 'tree_pine', 'tree_birch', 'tree_poplar', 'tree_apple',
    'person_torso', 'person_head', 'person_shin', 'person_forearm', 'farmer_torso', 'farmer_head',
]


def at_detail(build, detail):
    def run():
        DETAIL[0] = detail
        try:
            build()
        finally:
            DETAIL[0] = 0
    return run


# The sprout's first coarser level is already two triangles a leaf: it has
# that one only.
WITH_ONE_LEVEL = ['crop_sprout']
for _n in WITH_LEVELS + WITH_ONE_LEVEL:
    for _d in (1, 2) if _n in WITH_LEVELS else (1,):
        BUILDERS['%s_lod%d' % (_n, _d)] = at_detail(BUILDERS[_n], _d)


def main():
    argv = sys.argv[sys.argv.index('--') + 1:] if '--' in sys.argv else []
    names = argv or sorted(BUILDERS)
    for n in names:
        if n not in BUILDERS:
            raise SystemExit('unknown model ' + n + ' (known: ' + ', '.join(sorted(BUILDERS)) + ')')
        BUILDERS[n]()


main()
