#!/usr/bin/env python3
"""Writes the two environments (environments/OffRoad.json, environments/City.json)
and the props they are built from (props/*.json).

The off-road farm: grass terrain, dirt tracks, the farmyard (barn, silo,
farmhouse, hay), fences, tree clusters and woods, a pond with a moving
water surface and ducks, windmills with turning rotors, crop fields round
the play area and gentle hills tagged "mountains".

The city: asphalt avenues and streets tagged "road" with lane markings,
zebra crossings, sidewalks, blocks of buildings of several heights with
lit windows, street lamps (a few with night lights), a park with a
fountain, parked cars, moving traffic round two blocks (it stops for
whatever enters the space in front of it) and pedestrians on the sidewalks.

Everything stands clear of what the 25 levels use (content/prefabs/levels):
their fields with room to turn, the tractor and farmer starts, the standing
trolley, the destinations with their parking zones, the level traffic's
lanes and the ways between them. Solid props carry colliders, so the
tractor and the farmer meet them; the autopilot drives round them.

Run from anywhere: python3 content/prefabs/environments/generate.py (--check: only
say whether the files are up to date). Helpers shared with the levels'
generator: tools/content/prefabgen.py.
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "content"))
import prefabgen  # noqa: E402
from prefabgen import comp, inst, mat, mesh, node, r3  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
PROPS = os.path.join(HERE, "..", "props")
OUT = prefabgen.Output(__file__)


# ------------------------------------------------------------------ helpers

def part(name, kind, material, pos, scale, rot=None, **kw):
    """A leaf with one mesh: placed, turned and sized."""
    return node(name, position=r3(pos), rotation=r3(rot) if rot else None, scale=r3(scale),
                components=[mesh(kind, material)] + kw.get("extra", []))


def box_collider(size, center, trigger=False):
    c = comp("BoxCollider", size=r3(size), center=r3(center))
    if trigger:
        c["isTrigger"] = True
    return c


def model(name, color="#ffffff", **kw):
    """A mesh renderer drawing content/models/<name>.glb (its paint takes `color`);
    the box is what shows while the model cannot be loaded."""
    c = comp("MeshRenderer", mesh="box", model="models/" + name, material={"color": color})
    c.update(kw)
    return c


def look(name, model_name, color="#ffffff", pos=None, rot=None, scale=None):
    """A child that draws one model."""
    return node(name, position=r3(pos) if pos else None, rotation=r3(rot) if rot else None,
                scale=r3(scale) if scale else None, components=[model(model_name, color)])


def solid(name, model_name, colliders, children=None, **kw):
    """A prop that stands still: its colliders and the model that draws it on
    one object (a level start builds and wakes one object for it, not two;
    nothing moves or reaches the model on its own)."""
    return node(name, components=colliders + [model(model_name)], children=children, **kw)


def spin(duration, axis=2):
    """An animator that turns its object round one local axis for ever."""
    end = [0, 0, 0]
    end[axis] = 360
    return comp("Animator", controller={"states": [{
        "name": "Turn", "duration": duration, "loop": True,
        "tracks": [{"property": "rotation", "keys": [[0, [0, 0, 0]], [duration, end]]}]}]})


# Shared looks: identical materials draw as one instanced batch.
WOOD_RED = mat("#a8322b", "wood", [3, 2])
WOOD_WHITE = mat("#ece6d6", "wood")
WOOD_FENCE = mat("#8b6a45", "wood")
ROOF_DARK = mat("#4a2c22", "wood", [1, 4])
METAL_DARK = mat("#5a5f66", "metal")
STRAW = mat("#e2c368", "wood", [1, 1])
TRUNK = mat("#6b4a2b", "wood")
LEAF_PINE = mat("#2f6b33")
LEAF_OAK = mat("#4f8f3a")
LEAF_LIGHT = mat("#6aa84f")
WATER = mat("#3f7fb8", emissive=0.08)
WATER_GLINT = mat("#8fc3e8", emissive=0.15)
GLASS = mat("#b9d3e6", emissive=0.45)
WINDOW_WARM = mat("#f3dca0", emissive=0.6)
CONCRETE = mat("#bdbab2", "asphalt", [1, 1])
BULB = mat("#fff4c2", emissive=0.95)
SKIN = mat("#e0b48a")
TYRE = mat("#222222")


# ------------------------------------------------------------------ props

def barn():
    """A red barn with a gambrel roof along z, its big door on the +x side.
    Footprint 16 x 22 m, ridge 15 m up (content/models/make_models.py)."""
    # The collider takes in the trim round the door (0.2 m out of the wall).
    return solid("Barn", "barn", [box_collider((16.4, 12, 22.2), (0, 6, 0))])


def silo():
    # The tank, and the caged ladder on its +z side.
    return solid("Silo", "silo", [box_collider((6, 16, 6), (0, 8, 0)), box_collider((1.0, 16, 0.9), (0, 8, 3.45))])


def farmhouse():
    """Farmhouse 10 x 9 m with a gable roof, door, porch and windows on the +x side."""
    # The walls with their window frames, and the porch: its step and the small roof over the door.
    return solid("Farmhouse", "farmhouse",
                 [box_collider((10.3, 8, 9.3), (0, 4, 0)), box_collider((1.4, 3.5, 2.2), (5.7, 1.75, 0))])


def windmill():
    """A farm windpump: a braced steel tower, a fan of twelve pitched blades
    turned by the wind (an animator spins the rotor), a tail vane
    (content/models/make_models.py)."""
    rotor = node("Rotor", position=[0, 0, 0.9], components=[spin(4.0)], children=[look("Model", "windmill_rotor")])
    head = node("Head", position=[0, 12.6, 0], children=[look("Model", "windmill_head"), rotor])
    # The tower (its legs 2.5 m apart at the foot, closer higher up) and the footings.
    return node("Windmill", components=[box_collider((2.5, 12, 2.5), (0, 6, 0)), box_collider((2.95, 0.6, 2.95), (0, 0.3, 0))],
                children=[look("Tower", "windmill_tower"), head])


def pond():
    """A pond about 18 x 13 m: muddy rim, a water surface that rises and falls
    and breathes a little, a glint drifting over it, reeds, lily pads, stones
    and two ducks swimming round."""
    water = node("Water", position=[0, 0.05, 0], scale=[16, 0.04, 11], components=[
        mesh("cylinder", WATER),
        comp("PositionTween", **{"from": [0, 0.045, 0], "to": [0, 0.085, 0]}, duration=3.5, style="pingpong", smooth=True),
        comp("ScaleTween", **{"from": [16, 0.04, 11], "to": [16.35, 0.04, 11.25]}, duration=5.0, style="pingpong", smooth=True),
    ])
    glint = node("Glint", position=[-3, 0.1, -1], scale=[5, 0.01, 2.5], components=[
        mesh("cylinder", WATER_GLINT),
        comp("PositionTween", **{"from": [-3.5, 0.11, -1.5], "to": [3.5, 0.11, 1.5]}, duration=9.0, style="pingpong", smooth=True),
        comp("ScaleTween", **{"from": [4, 0.01, 2], "to": [6, 0.01, 3]}, duration=4.0, style="pingpong", smooth=True),
    ])
    # The bank with its stones (content/models/make_models.py), clumps of reeds
    # along the far side, lily pads on the water.
    kids = [look("Rim", "pond_bank"), water, glint]
    rng = random.Random(7)
    for i in range(12):
        a = math.radians(200 + i * 11 + rng.uniform(-4, 4))
        h = rng.uniform(0.8, 1.25)
        kids.append(look("Reed%d" % i, "reeds", pos=(math.cos(a) * 8.1, 0, math.sin(a) * 5.7), rot=(0, rng.uniform(0, 360), 0),
                         scale=(h, h, h)))
    for i, (x, z, s) in enumerate(((3, 2, 1.4), (4.5, -1.5, 1.0), (-5, 2.5, 1.2), (1, -3.2, 0.9))):
        kids.append(look("Lily%d" % i, "lily_pad", pos=(x, 0.1, z), rot=(0, i * 97, 0), scale=(s, 1, s)))
    ring = [[round(math.cos(math.radians(a)) * 5.2, 2), 0.1, round(math.sin(math.radians(a)) * 3.4, 2)] for a in range(0, 360, 30)]
    for d in range(2):
        pts = ring[d * 6:] + ring[:d * 6]
        kids.append(node("Duck%d" % d, position=pts[0], components=[
            comp("PathFollower", points=pts, speed=0.5 + 0.15 * d, loop=True, turnSpeed=60)], children=[look("Body", "duck")]))
    return node("Pond", children=kids)


def tree(name, model_name, trunk, crown):
    """A tree: the model, a collider round its trunk and one round the lower
    part of its crown (width, bottom, top in m), so that a cab meets the
    branches instead of passing through them."""
    w, y0, y1 = crown
    return solid(name, model_name,
                 [box_collider((trunk, 4, trunk), (0, 2, 0)), box_collider((w, y1 - y0, w), (0, (y0 + y1) / 2, 0))])


def pine():
    return tree("PineTree", "tree_pine", 0.7, (3.0, 2.4, 4.4))


def oak():
    return tree("OakTree", "tree_oak", 0.8, (4.2, 3.3, 4.6))


def birch():
    return tree("BirchTree", "tree_birch", 0.5, (2.2, 3.2, 4.4))


def poplar():
    return tree("PoplarTree", "tree_poplar", 0.6, (2.0, 1.7, 4.6))


def apple():
    return tree("AppleTree", "tree_apple", 0.5, (3.0, 1.7, 3.6))


def tree_cluster():
    """Five trees of three kinds and three sizes, about 14 m across."""
    spots = [("props/PineTree", (0, 0), 1.2, 0), ("props/OakTree", (4.5, 2), 1.0, 40), ("props/BirchTree", (-3.5, 3.5), 0.9, 10),
             ("props/PineTree", (-2, -4.5), 1.05, 70), ("props/BirchTree", (3.5, -3.5), 0.8, 20)]
    return node("TreeCluster", children=[
        inst(p, "Tree%d" % i, (x, 0, z), rot=(0, r, 0), scale=(s, s, s)) for i, (p, (x, z), s, r) in enumerate(spots)])


def hay_bale():
    """A round bale lying on its side, 1.5 m across."""
    return solid("HayBale", "hay_bale", [box_collider((1.2, 1.5, 1.5), (0, 0.75, 0))])


def hay_stack():
    """Square bales stacked three, two, one."""
    kids = []
    k = 0
    for row, n in enumerate((3, 2, 1)):
        for i in range(n):
            x = (i - (n - 1) / 2) * 1.25
            kids.append(node("Bale%d" % k, position=r3((x, 0.4 + row * 0.8, 0)), scale=[1.2, 0.8, 2.0],
                             components=[model("load_square_bale", "#e2c368")]))
            k += 1
    return node("HayStack", components=[box_collider((3.8, 2.4, 2.0), (0, 1.2, 0))], children=kids)


def fence_post():
    return solid("FencePost", "fence_post", [])


def street_lamp(lit):
    """A street lamp 6 m tall whose arm reaches over the road on its +z side;
    the lit kind carries a point light that shines at night only."""
    kids = []
    if lit:
        # A warning sign on the pole, facing the traffic along the street.
        kids.append(look("Sign", "sign_triangle", pos=(0.15, 2.7, 0), rot=(0, 90, 0)))
        kids.append(node("Lamp", position=[0, 5.7, 1.55],
                         components=[comp("Light", kind="point", color="#ffe6a8", intensity=2.2, range=20, nightOnly=True)]))
    return solid("StreetLampLit" if lit else "StreetLamp", "street_lamp", [box_collider((0.3, 6, 0.3), (0, 3, 0))],
                 children=kids or None)


CAR_COLORS = ["#1e88e5", "#f4511e", "#fdd835", "#43a047", "#eeeeee", "#263238", "#8e24aa", "#b71c1c"]


def car_body(color):
    """A small car 4.2 m long facing +z; the shell's paint takes the car's colour."""
    return [look("Shell", "car", color)]


def parked_car():
    return node("ParkedCar", components=[box_collider((1.9, 1.8, 4.2), (0, 0.9, 0))], children=car_body(CAR_COLORS[0]))


def moving_car():
    """A car that drives its path and stops while anything is in the 9 m in front
    of it (the tractor, the farmer, another car), as the level traffic does."""
    return node("Car", components=[
        comp("Rigidbody", isKinematic=True),
        comp("BoxCollider", size=[1.9, 1.6, 4.2], center=[0, 1.0, 0]),
        comp("BoxCollider", size=[3.0, 2.0, 9.0], center=[0, 1.4, 3.0], isTrigger=True),
        comp("PathFollower", points=[[0, 0, 0], [0, 0, 10]], speed=7.0, loop=True, turnSpeed=120),
        comp("Traffic"),
    ], children=car_body(CAR_COLORS[1]))


def pedestrian():
    """Someone walking a path on the sidewalk; cars stop for them."""
    return node("Pedestrian", components=[comp("Rigidbody", isKinematic=True), comp("BoxCollider", size=[0.5, 1.8, 0.4], center=[0, 0.9, 0]),
                                          comp("PathFollower", points=[[0, 0, 0], [0, 0, 10]], speed=1.3, loop=True, turnSpeed=240),
                                          walk_cycle()],
                children=[figure("person_torso", "person_head", "#c0392b", "#2b3a55", "#3b2a1e")])


def figure(torso, head, shirt, trousers, hair):
    """A person in parts that swing (kits/character WalkCycle): legs from the
    hips, arms from the shoulders, the upper body leaning at the hips."""
    def leg(name, x):
        n = look(name, "person_thigh", trousers, pos=(x, 0.92, 0))
        n["children"] = [look("Shin", "person_shin", trousers, pos=(0, -0.46, 0))]
        return n

    def arm(name, x):
        n = look(name, "person_upper_arm", shirt, pos=(x, 0.52, 0))
        n["children"] = [look("Forearm", "person_forearm", shirt, pos=(0, -0.28, 0))]
        return n
    return node("Figure", children=[
        leg("LegL", 0.1), leg("LegR", -0.1),
        node("Upper", position=[0, 0.92, 0], children=[
            look("Torso", torso, shirt),
            look("Head", head, hair, pos=(0, 0.64, 0)),
            arm("ArmL", 0.25), arm("ArmR", -0.25)])])


def walk_cycle():
    return comp("WalkCycle", figure="./Figure", upper="./Figure/Upper", legL="./Figure/LegL", legR="./Figure/LegR",
                shinL="./Figure/LegL/Shin", shinR="./Figure/LegR/Shin", armL="./Figure/Upper/ArmL", armR="./Figure/Upper/ArmR",
                forearmL="./Figure/Upper/ArmL/Forearm", forearmR="./Figure/Upper/ArmR/Forearm")


def building(w, d, floors, color, name="Building", roof_extra=True, warm=False):
    """A block of w x d m and `floors` storeys of 3.2 m: walls, a band of windows
    round each floor (one box a little wider than the walls), and a roof: a
    pitched one with gables on a house of three storeys or fewer (its ridge
    along the longer side), a parapet round a flat roof with its stair
    housing and plant on a taller block; a solid collider."""
    h = floors * 3.2
    wall = mat(color)
    glass = WINDOW_WARM if warm else GLASS
    # The storeys as slabs stacked without overlapping (each pixel of a facade
    # is drawn once): wall from the floor's window top to the next window's
    # sill, then the window band, set back a little.
    kids = []
    frames = []
    y = 0.0
    for f in range(floors):
        sill = f * 3.2 + 1.0
        kids.append(part("Wall%d" % f, "box", wall, (0, (y + sill) / 2, 0), (w, sill - y, d)))
        kids.append(part("Windows%d" % f, "box", glass, (0, sill + 0.725, 0), (w - 0.3, 1.45, d - 0.3)))
        frames.append(look("Frames%d" % f, "window_band", "#e8e4dc", pos=(0, sill + 0.725, 0), scale=(w, 1.45, d)))
        y = sill + 1.45
    kids.append(part("WallTop", "box", wall, (0, (y + h) / 2, 0), (w, h - y, d)))
    if floors <= 3:
        # Gables in the wall's colour; the slopes overhang the long walls by 0.4 m.
        rise = round(min(5.0, min(w, d) * 0.3), 2)
        along_x = w > d
        across, length = (d, w) if along_x else (w, d)
        kids.append(look("Roof", "roof_gable", color, pos=(0, h + rise / 2, 0), rot=(0, 90, 0) if along_x else None,
                         scale=(across + 0.8, rise, length + 0.2)))
    else:
        kids.append(look("Parapet", "roof_flat", color, pos=(0, h + 0.5, 0), scale=(w + 0.3, 1.0, d + 0.3)))
        if roof_extra:
            kids.append(look("RoofBox", "roof_plant", pos=(w * 0.15, h + 0.3, -d * 0.1)))
    # The old dark entrance box stays, switched off: the door model has its own frame.
    kids.append(node("Entrance", position=r3((0, 1.3, d / 2 + 0.05)), scale=r3((min(4, w * 0.4), 2.6, 0.1)),
                     components=[dict(mesh("box", mat("#3b3b40")), enabled=False)]))
    kids.append(look("Door", "shop_door", pos=(0, 0, d / 2), scale=(min(4, w * 0.4) / 4, 1, 1)))
    kids += frames
    return node(name, components=[box_collider((w, h, d), (0, h / 2, 0))], children=kids)


def fountain():
    """The park's fountain (content/models/make_models.py): a stone basin with
    water that rises and falls in it, a pedestal and bowl, a jet that plays."""
    jet = node("Jet", position=[0, 1.2, 0], scale=[0.35, 2.4, 0.35], components=[
        mesh("cylinder", WATER_GLINT),
        comp("ScaleTween", **{"from": [0.35, 1.6, 0.35], "to": [0.45, 2.6, 0.45]}, duration=1.1, style="pingpong", smooth=True)])
    water = node("Water", position=[0, 0.5, 0], scale=[5.7, 0.06, 5.7], components=[
        mesh("cylinder", WATER),
        comp("PositionTween", **{"from": [0, 0.48, 0], "to": [0, 0.54, 0]}, duration=0.8, style="pingpong", smooth=True)])
    return node("Fountain", components=[box_collider((6.5, 0.7, 6.5), (0, 0.35, 0))], children=[
        look("Basin", "fountain"), water, jet])


def bench():
    """A park bench 1.8 m long, slats on cast-iron ends (content/models/make_models.py)."""
    return solid("Bench", "bench", [box_collider((1.8, 0.95, 0.6), (0, 0.475, -0.03))])


def write_props():
    for name, data in (("Barn", barn()), ("Silo", silo()), ("Farmhouse", farmhouse()), ("Windmill", windmill()), ("Pond", pond()),
                       ("PineTree", pine()), ("OakTree", oak()), ("BirchTree", birch()), ("PoplarTree", poplar()),
                       ("AppleTree", apple()), ("TreeCluster", tree_cluster()), ("HayBale", hay_bale()),
                       ("HayStack", hay_stack()), ("FencePost", fence_post()), ("StreetLamp", street_lamp(False)),
                       ("StreetLampLit", street_lamp(True)), ("ParkedCar", parked_car()), ("Car", moving_car()),
                       ("Pedestrian", pedestrian()), ("Fountain", fountain()), ("Bench", bench())):
        OUT.write(os.path.join(PROPS, name + ".json"), data)


# ------------------------------------------------------------------ shared pieces

def fence_run(name, a, b, spacing=3.0, wall=(0.2, 1.3)):
    """Posts every `spacing` m from a to b (x, z), two rails and one collider
    `wall` (thickness, height) m."""
    (ax, az), (bx, bz) = a, b
    length = math.hypot(bx - ax, bz - az)
    n = max(1, round(length / spacing))
    heading = math.degrees(math.atan2(bx - ax, bz - az))  # +z turned towards +x
    rails = [part("Rail%d" % i, "box", mat("#8b6a45", "wood", [1, length / 4]), (0, y, length / 2), (0.07, 0.12, length))
             for i, y in enumerate((0.55, 1.05))]
    posts = {"repeat": {"count": n + 1, "step": [0, 0, length / n]}, "template": inst("props/FencePost", "Post{i}", (0, 0, 0))}
    thick, high = wall
    return node(name, position=r3((ax, 0, az)), rotation=[0, round(heading, 3), 0],
                components=[box_collider((thick, high, length), (0, high / 2, length / 2))], children=[posts] + rails)


# Ground colliders reach far past what is drawn: whatever gets over the
# world's edge still lands on something.
GROUND_COLLIDER_SIZE = 2000


def world_edge(half):
    """The edge of the world: a fence round the square of `half` m each way
    from the middle, with a wall behind its rails that nothing drives, walks
    or tumbles through (1 m thick, 3 m high)."""
    h = half
    corners = [(-h, -h), (h, -h), (h, h), (-h, h)]
    runs = [fence_run("Edge%s" % side, corners[i], corners[(i + 1) % 4], spacing=4.0, wall=(1.0, 3.0))
            for i, side in enumerate(("South", "East", "North", "West"))]
    return node("WorldEdge", comment="The fence round the world, %g m each way from the middle." % h, children=runs)


# How far the world reaches each way from its middle (its fence).
OFFROAD_EDGE = 178
CITY_EDGE = 192


def ground_box(name, tag, x0, x1, z0, z1, material_color, texture, tile, top=0.02, thick=0.04):
    """A flat surface from x0..x1, z0..z1 whose top is `top` m up (drawn only)."""
    w, d = x1 - x0, z1 - z0
    return node(name, tag=tag, position=r3(((x0 + x1) / 2, top - thick / 2, (z0 + z1) / 2)), scale=r3((w, thick, d)),
                components=[mesh("box", mat(material_color, texture, (max(1, w / tile), max(1, d / tile))))])


def hill(name, pos, scale, color):
    return node(name, tag="mountains", position=r3(pos), scale=r3(scale),
                components=[mesh("sphere", mat(color, "grass", (20, 20)))])


def grid_block(name, prefab, origin, count, columns, step, row_step, rot=None):
    tmpl = inst(prefab, name + "{i}", origin, rot=rot)
    return {"repeat": {"count": count, "columns": columns, "step": r3(step), "rowStep": r3(row_step)}, "template": tmpl}


# ------------------------------------------------------------------ the farm

def offroad():
    kids = [
        node("Ground", tag="ground", position=[0, -0.02, 0], scale=[600, 14, 600],
             components=[mesh("terrain", mat("#6fae4a", "grass", (120, 120)))]),
        node("GroundCollider", tag="ground", components=[box_collider((GROUND_COLLIDER_SIZE, 1, GROUND_COLLIDER_SIZE), (0, -0.5, 0))]),
        world_edge(OFFROAD_EDGE),
    ]
    # Dirt tracks (the two through the play area are the levels' "offroad_area").
    track = "#9a7b52"
    kids.append(ground_box("FarmRoadNS", "offroad_area", -4, 4, -130, 130, track, "soil", 4.3))
    kids.append(ground_box("FarmRoadEW", "offroad_area", -130, 130, 16, 24, track, "soil", 4.3))
    tracks = node("Tracks", children=[
        ground_box("NorthLane", "offroad_area", -4, 4, 130, 175, track, "soil", 4.3),
        ground_box("SouthLane", "offroad_area", -4, 4, -175, -130, track, "soil", 4.3),
        ground_box("YardLane", "offroad_area", -31.5, -27.5, 24, 46, track, "soil", 4.3),
        ground_box("YardApron", "offroad_area", -31.8, -23, 34, 46, "#a08560", "soil", 4.3, top=0.026, thick=0.05),
        ground_box("OrchardLane", "offroad_area", 4, 90, 96, 101, track, "soil", 4.3),
        ground_box("MeadowLane", "offroad_area", -130, -4, -106, -101, track, "soil", 4.3),
    ])
    kids.append(tracks)

    # The farmyard: barn, silo, farmhouse (where the levels keep clear of them).
    yard = node("Farmyard", position=[-40, 0, 40], children=[
        inst("props/Barn", "Barn", (0, 0, 0)),
        inst("props/Silo", "Silo", (-4, 0, 16)),
        inst("props/Silo", "Silo2", (-8.5, 0, 14.5), scale=(0.7, 0.75, 0.7)),
        inst("props/Farmhouse", "Farmhouse", (20, 0, -10)),
        inst("props/HayStack", "HayStack", (10.5, 0, 14), rot=(0, 90, 0)),
        inst("props/HayStack", "HayStack2", (13.5, 0, 17), rot=(0, 80, 0)),
        solid("YardLamp", "yard_lamp", [box_collider((0.3, 3, 0.3), (0, 1.5, 0))], position=[8.6, 0, 8.5], children=[
            node("Lamp", position=[0, 6.0, 0.6],
                 components=[comp("Light", kind="point", color="#ffd58a", intensity=2.0, range=22, nightOnly=True)])]),
        solid("Signpost", "signpost", [box_collider((0.25, 2.4, 0.25), (0, 1.2, 0))], position=[8.6, 0, 10.5],
              rotation=[0, 200, 0]),
        # Hens scratching about the yard (small enough to step round; no collider).
        node("Hens", children=[look("Hen%d" % i, "hen", pos=(x, 0, z), rot=(0, r, 0))
                               for i, (x, z, r) in enumerate(((6, 4, 20), (7.2, 5.1, 140), (5.1, 6.0, 260), (3.5, 3.8, 80)))]),
    ])
    kids.append(yard)

    # Fields round the play area (drawn on the ground, not worked in any level).
    fields = node("CropFields", children=[
        ground_box("StubbleWest", "ground", -98, -62, 30, 72, "#cdb26a", "cropRows", 3, top=0.012, thick=0.02),
        ground_box("WheatSouthWest", "ground", -150, -14, -160, -112, "#d8b84a", "cropRows", 3, top=0.012, thick=0.02),
        ground_box("PloughedSouthEast", "ground", 14, 90, -160, -112, "#5b3a21", "furrows", 3, top=0.012, thick=0.02),
        ground_box("GreenSouthEast", "ground", 96, 160, -160, -100, "#6b8f3a", "cropRows", 3, top=0.012, thick=0.02),
        ground_box("SunflowerEast", "ground", 130, 170, -6, 40, "#e0c234", "cropRows", 3, top=0.012, thick=0.02),
        ground_box("PloughedNorthWest", "ground", -150, -60, 100, 160, "#6b4a2b", "furrows", 3, top=0.012, thick=0.02),
        ground_box("MeadowNorth", "ground", -40, -8, 108, 160, "#8fbf5a", "grass", 4, top=0.012, thick=0.02),
    ])
    # Tall corn on the east field, a crop band you could hide in: 52 rows of
    # plants 0.75 m apart running north-south on dark soil. Its rim is whole
    # plants (corn_patch, 1.5 m square, two rows), inside it the top of the
    # crop (corn_canopy, 3 m square, four rows), each a model with two
    # coarser levels; the rows run on from one to the next. Nothing stops
    # the tractor in it, as before.
    corn_w, corn_d = 39, 48
    edge, inner = 1.5, 3.0
    hw, hd = corn_w / 2 - edge / 2, corn_d / 2 - edge / 2  # the rim patches' centres

    def corn_run(name, model_name, origin, count, step, columns=None, row_step=None):
        rep = {"count": count, "step": r3(step)}
        if columns:
            rep.update(columns=columns, rowStep=r3(row_step))
        return {"repeat": rep, "template": look(name + "{i}", model_name, pos=origin)}

    along_x = int((corn_w - 2 * edge) / edge)
    fields["children"].append(node("CornEast", position=[150, 0, -35], children=[
        ground_box("Soil", "ground", -corn_w / 2, corn_w / 2, -corn_d / 2, corn_d / 2, "#5b4330", "furrows", 3, top=0.014, thick=0.02),
        corn_run("EdgeW", "corn_patch", (-hw, 0, -hd), int(corn_d / edge), (0, 0, edge)),
        corn_run("EdgeE", "corn_patch", (hw, 0, -hd), int(corn_d / edge), (0, 0, edge)),
        corn_run("EdgeS", "corn_patch", (-hw + edge, 0, -hd), along_x, (edge, 0, 0)),
        corn_run("EdgeN", "corn_patch", (-hw + edge, 0, hd), along_x, (edge, 0, 0)),
        corn_run("Crop", "corn_canopy", (-corn_w / 2 + edge + inner / 2, 0, -corn_d / 2 + edge + inner / 2),
                 int((corn_w - 2 * edge) / inner) * int((corn_d - 2 * edge) / inner), (inner, 0, 0),
                 columns=int((corn_w - 2 * edge) / inner), row_step=(0, 0, inner)),
    ]))
    kids.append(fields)

    # Cows and sheep grazing on the meadow in the north.
    grazing = []
    for i, (x, z, r) in enumerate(((-30, 120, 30), (-22, 128, 200), (-34, 136, 110), (-18, 146, 300))):
        grazing.append(node("Cow%d" % i, position=[x, 0, z], rotation=[0, r, 0],
                            components=[box_collider((0.9, 1.5, 2.3), (0, 0.75, 0.15))], children=[look("Model", "cow")]))
    for i, (x, z, r) in enumerate(((-26, 114, 80), (-14, 122, 10), (-28, 152, 250), (-12, 138, 160), (-36, 126, 45))):
        grazing.append(node("Sheep%d" % i, position=[x, 0, z], rotation=[0, r, 0],
                            components=[box_collider((0.6, 1.0, 1.2), (0, 0.5, 0.1))], children=[look("Model", "sheep")]))
    kids.append(node("Grazing", comment="Animals on the meadow north of the farmyard.", children=grazing))

    # Round bales left on the stubble field.
    rng = random.Random(11)
    bales = []
    for i in range(9):
        bales.append(inst("props/HayBale", "Bale%d" % i, (rng.uniform(-94, -66), 0, rng.uniform(34, 68)), rot=(0, rng.uniform(0, 180), 0)))
    kids.append(node("HayBales", children=bales))

    # Fences: round the stubble field, along the tracks outside the play area,
    # round the south fields.
    fences = node("Fences", children=[
        fence_run("StubbleEast", (-58, 28), (-58, 58)),
        fence_run("StubbleNorth", (-58, 76), (-100, 76)),
        fence_run("StubbleWest", (-100, 76), (-100, 28)),
        fence_run("TrackNorthL", (-6, 78), (-6, 175)),
        fence_run("TrackNorthR", (6, 103), (6, 175)),
        fence_run("TrackSouthL", (-6, -108), (-6, -175)),
        fence_run("TrackSouthR", (6, -96), (6, -175)),
        fence_run("EastLaneN", (92, 26), (170, 26)),
        fence_run("EastLaneS", (92, 14), (170, 14)),
        fence_run("WestLaneN", (-102, 26), (-170, 26)),
        fence_run("WestLaneS", (-92, 14), (-170, 14)),
        fence_run("SouthFields", (-150, -108), (-8, -108)),
        fence_run("SouthFieldsE", (8, -108), (92, -108)),
    ])
    kids.append(fences)

    # Trees: rows on both sides, clusters and woods beyond, an orchard in the north.
    trees = [
        grid_block("RowWest", "props/PoplarTree", (-120, 0, -96), 5, 5, (0, 0, 19), (0, 0, 0)),
        grid_block("RowWestN", "props/OakTree", (-120, 0, 36), 5, 5, (0, 0, 19), (0, 0, 0)),
        grid_block("RowEast", "props/PoplarTree", (112, 0, -96), 5, 5, (0, 0, 19), (0, 0, 0)),
        grid_block("RowEastN", "props/OakTree", (112, 0, 36), 4, 4, (0, 0, 19), (0, 0, 0)),
        grid_block("Orchard", "props/AppleTree", (24, 0, 108), 16, 8, (8, 0, 0), (0, 0, 9)),
    ]
    for i, (x, z, r) in enumerate(((-140, -60, 0), (-150, -12, 40), (-135, 60, 80), (-160, 120, 20), (140, 95, 60), (165, 60, 10),
                                   (-40, -186, 30), (60, -175, 50), (-110, 175, 70), (120, 160, 15), (175, -120, 35),
                                   (-175, -130, 5), (-52, 94, 25), (95, -62, 45))):
        trees.append(inst("props/TreeCluster", "Cluster%d" % i, (x, 0, z), rot=(0, r, 0)))
    kids.append(node("Trees", children=trees))

    # The pond by the farmyard and two windmills.
    kids.append(inst("props/Pond", "Pond", (-13.5, 0, 66)))
    kids.append(inst("props/Windmill", "Windmill", (100, 0, -40), rot=(0, -60, 0)))
    kids.append(inst("props/Windmill", "Windmill2", (-75, 0, 88), rot=(0, 150, 0)))

    # Gentle hills round the edge.
    kids.append(node("Hills", children=[
        hill("HillA", (-180, -6, 160), (140, 40, 120), "#5f9a40"),
        hill("HillB", (170, -8, 170), (160, 46, 130), "#5a9440"),
        hill("HillC", (200, -10, -150), (150, 40, 150), "#63a044"),
        hill("HillD", (-210, -8, -40), (120, 44, 160), "#5c9842"),
        hill("HillE", (20, -10, 215), (190, 44, 110), "#629e46"),
        hill("HillF", (-60, -12, -215), (200, 46, 120), "#5a9440"),
    ]))
    return node("Environment_OffRoad", position=[0, 0, 0], children=kids)


# ------------------------------------------------------------------ the city

ROAD = "#c9c9cd"  # times the markings texture: dark asphalt, white lines


def road(name, x0, x1, z0, z1, lanes_along_z, lane_width=None):
    """A road surface with edge lines and a dashed centre line along its length."""
    w, d = x1 - x0, z1 - z0
    across, along = (w, d) if lanes_along_z else (d, w)
    dash = along / 12.0
    tiling = (1, dash) if lanes_along_z else (1, dash)
    n = node(name, tag="road", position=r3(((x0 + x1) / 2, 0.0, (z0 + z1) / 2)), scale=r3((w, 0.04, d)),
             components=[mesh("box", mat(ROAD, "roadMarkings", tiling))])
    if not lanes_along_z:
        # The texture runs its lines along v: turn the box a quarter so they run along x.
        n["rotation"] = [0, 90, 0]
        n["scale"] = r3((d, 0.04, w))
    return n


def plain_asphalt(name, x0, x1, z0, z1, top=0.03):
    return ground_box(name, "road", x0, x1, z0, z1, "#55555a", "asphalt", 8, top=top, thick=0.05)


def sidewalk(name, x0, x1, z0, z1):
    return ground_box(name, "road", x0, x1, z0, z1, "#b9b5ab", "asphalt", 3, top=0.06, thick=0.08)


def zebra(name, center, across_x, road_width, depth=3.0):
    """White stripes 0.6 m wide, 1.2 m apart, across a road `road_width` wide.
    across_x: the stripes follow one another along x (the road runs along z)."""
    n = int(road_width / 1.2)
    first = -(n - 1) * 0.6
    cx, cz = center
    if across_x:
        tmpl = node("Stripe{i}", position=r3((cx + first, 0.032, cz)), scale=r3((0.6, 0.02, depth)),
                    components=[mesh("box", mat("#f2f2f2"))])
        step = [1.2, 0, 0]
    else:
        tmpl = node("Stripe{i}", position=r3((cx, 0.032, cz + first)), scale=r3((depth, 0.02, 0.6)),
                    components=[mesh("box", mat("#f2f2f2"))])
        step = [0, 0, 1.2]
    return node(name, children=[{"repeat": {"count": n, "step": step}, "template": tmpl}])


def loop_points(x0, x1, z0, z1, offset):
    """Corners of a rectangle of street centre lines, moved `offset` m into the
    block: the lane on the driver's right, in driving order."""
    # Inside the block, driving anticlockwise seen from above, the block is on
    # the driver's right.
    pts = [(x0 + offset, z0 + offset), (x1 - offset, z0 + offset), (x1 - offset, z1 - offset), (x0 + offset, z1 - offset)]
    return [[round(x, 2), 0, round(z, 2)] for x, z in pts]


def along(points, s):
    """The point at distance s along a closed polyline, and the index of the next corner."""
    segs = []
    total = 0
    for i in range(len(points)):
        a, b = points[i], points[(i + 1) % len(points)]
        L = math.hypot(b[0] - a[0], b[2] - a[2])
        segs.append((a, b, L, (i + 1) % len(points)))
        total += L
    s %= total
    for a, b, L, nxt in segs:
        if s <= L:
            t = s / L
            return (a[0] + (b[0] - a[0]) * t, a[2] + (b[2] - a[2]) * t), nxt, math.degrees(math.atan2(b[0] - a[0], b[2] - a[2]))
        s -= L
    return (points[0][0], points[0][2]), 1, 0


def traffic_loop(name, pts, cars, speed, colors):
    """`cars` cars spread evenly round a closed loop; each starts at its own
    place heading for the next corner."""
    total = sum(math.hypot(pts[(i + 1) % len(pts)][0] - pts[i][0], pts[(i + 1) % len(pts)][2] - pts[i][2]) for i in range(len(pts)))
    out = []
    for c in range(cars):
        (x, z), nxt, heading = along(pts, total * c / cars + 3.0)
        order = pts[nxt:] + pts[:nxt]
        out.append(inst("props/Car", "Car%d" % c, (x, 0, z), rot=(0, heading, 0), override={
            "": {"components": {"PathFollower": {"points": order, "speed": speed}}},
            "Shell": {"components": {"MeshRenderer": {"material": {"color": colors[c % len(colors)]}}}},
        }))
    return node(name, children=out)


HAIR = ["#3b2a1e", "#d9b25a", "#1c1a18", "#8a4a2a", "#b8b4ac", "#5a3a22"]


def walkers(name, paths, colors):
    out = []
    for i, pts in enumerate(paths):
        pts = [[round(x, 2), 0, round(z, 2)] for x, z in pts]
        out.append(inst("props/Pedestrian", "Walker%d" % i, pts[0], override={
            "": {"components": {"PathFollower": {"points": pts[1:] + pts[:1], "speed": 1.1 + 0.1 * (i % 4)}}},
            "Figure/Upper/Torso": {"components": {"MeshRenderer": {"material": {"color": colors[i % len(colors)]}}}},
            "Figure/Upper/ArmL": {"components": {"MeshRenderer": {"material": {"color": colors[i % len(colors)]}}}},
            "Figure/Upper/ArmR": {"components": {"MeshRenderer": {"material": {"color": colors[i % len(colors)]}}}},
            "Figure/Upper/ArmL/Forearm": {"components": {"MeshRenderer": {"material": {"color": colors[i % len(colors)]}}}},
            "Figure/Upper/ArmR/Forearm": {"components": {"MeshRenderer": {"material": {"color": colors[i % len(colors)]}}}},
            "Figure/Upper/Head": {"components": {"MeshRenderer": {"material": {"color": HAIR[i % len(HAIR)]}}}},
        }))
    return node(name, children=out)


def block_buildings(prefix, x0, x1, z0, z1, rng, max_floors, skip=()):
    """Buildings filling a city block (x0..x1, z0..z1), each facing the nearest
    side, of several heights; spots overlapping `skip` rectangles are left out."""
    out = []
    palette = ["#c9b79c", "#8fa3b8", "#b5705a", "#d9d2c3", "#7d8c6e", "#a89cc8", "#c2a27c", "#9a8f84"]
    bw = x1 - x0
    bd = z1 - z0
    nx = max(1, int(bw // 24))
    nz = max(1, int(bd // 24))
    cw, cd = bw / nx, bd / nz
    k = 0
    for i in range(nx):
        for j in range(nz):
            w = cw - rng.uniform(3, 6)
            d = cd - rng.uniform(3, 6)
            cx = x0 + cw * (i + 0.5)
            cz = z0 + cd * (j + 0.5)
            bx0, bx1, bz0, bz1 = cx - w / 2, cx + w / 2, cz - d / 2, cz + d / 2
            if any(bx0 < s1 and bx1 > s0 and bz0 < t1 and bz1 > t0 for (s0, s1, t0, t1) in skip):
                continue
            floors = rng.randint(2, max_floors)
            # Entrance towards the nearer street side along z.
            face = 0 if (z1 - cz) < (cz - z0) else 180
            b = building(round(w, 1), round(d, 1), floors, rng.choice(palette), name="%s%d" % (prefix, k), warm=rng.random() < 0.3)
            b["position"] = r3((cx, 0, cz))
            b["rotation"] = [0, face, 0]
            out.append(b)
            k += 1
    return out


def city():
    rng = random.Random(5)
    kids = [
        node("Ground", tag="ground", position=[0, -0.02, 0], scale=[600, 1, 600],
             components=[mesh("plane", mat("#7d8a6a", "grass", (120, 120)))]),
        node("GroundCollider", tag="road", components=[box_collider((GROUND_COLLIDER_SIZE, 1, GROUND_COLLIDER_SIZE), (0, -0.5, 0))]),
        world_edge(CITY_EDGE),
    ]
    # ---- roads: the two avenues (four lanes each, the levels' traffic drives
    # their outer lanes), side streets, the junctions.
    roads = [
        road("AvenueNS_W", -10, 0, -190, 190, True), road("AvenueNS_E", 0, 10, -190, 190, True),
        road("AvenueEW_S", -190, 190, 11, 20, False), road("AvenueEW_N", -190, 190, 20, 29, False),
        road("StreetNS_W", -91, -79, -190, 190, True), road("StreetNS_E", 69, 81, -190, 190, True),
        road("StreetEW_S", -190, 190, -96, -84, False), road("StreetEW_N", -190, 190, 74, 86, False),
        # The far sides of the two blocks the traffic drives round.
        road("LoopNE_E", 129, 141, 74, 131, True), road("LoopNE_N", 69, 141, 119, 131, False),
        road("LoopSW_W", -141, -129, -136, -84, True), road("LoopSW_S", -141, -79, -136, -124, False),
    ]
    junctions = []
    for x0, x1 in ((-10, 10), (-91, -79), (69, 81)):
        for z0, z1 in ((11, 29), (-96, -84), (74, 86)):
            junctions.append(plain_asphalt("Junction%d_%d" % ((x0 + x1) // 2, (z0 + z1) // 2), x0, x1, z0, z1))
    for x0, x1, z0, z1 in ((129, 141, 74, 86), (129, 141, 119, 131), (69, 81, 119, 131),
                           (-141, -129, -96, -84), (-141, -129, -136, -124), (-91, -79, -136, -124)):
        junctions.append(plain_asphalt("Junction%d_%d" % ((x0 + x1) // 2, (z0 + z1) // 2), x0, x1, z0, z1))
    kids.append(node("Roads", children=roads + junctions))

    # Zebra crossings on each arm of the main junction and at the side streets.
    crossings = [
        zebra("CrossingNorth", (0, 32), True, 20), zebra("CrossingSouth", (0, 8), True, 20),
        zebra("CrossingEast", (12.5, 20), False, 18), zebra("CrossingWest", (-12.5, 20), False, 18),
        zebra("CrossingNorthStreet", (0, 89), True, 20), zebra("CrossingSouthStreet", (0, -99), True, 20),
        zebra("CrossingEastStreet", (84, 20), False, 18), zebra("CrossingWestStreet", (-94, 20), False, 18),
        zebra("CrossingNE", (75, 89), True, 12), zebra("CrossingSW", (-85, -99), True, 12),
    ]
    kids.append(node("Crossings", children=crossings))

    # Sidewalks along the streets outside the play area.
    walks = [
        sidewalk("WalkNS_W_North", -17, -13, 33, 190), sidewalk("WalkNS_E_North", 13, 17, 33, 190),
        sidewalk("WalkNS_W_South", -17, -13, -190, -100), sidewalk("WalkNS_E_South", 13, 17, -190, -100),
        plain_asphalt("ParkingEW_N", 86, 128, 74, 77, top=0.021), plain_asphalt("ParkingEW_S", -128, -96, -87, -84, top=0.021),
        sidewalk("WalkEW_N_East", 16, 190, 29, 33), sidewalk("WalkEW_N_West", -190, -86, 29, 33),
        sidewalk("WalkEW_S_East", 84, 190, 7, 11), sidewalk("WalkEW_S_West", -190, -96, 7, 11),
        sidewalk("WalkStreetN_N", 16, 128, 86, 90), sidewalk("WalkStreetN_S", 86, 190, 70, 74),
        sidewalk("WalkStreetS_S", -128, -16, -100, -96), sidewalk("WalkStreetS_N", -190, -96, -84, -80),
        sidewalk("WalkStreetE_E", 81, 85, 33, 190), sidewalk("WalkStreetW_W", -95, -91, -190, -100),
    ]
    kids.append(node("Sidewalks", children=walks))

    # ---- buildings. Three by the play area, where the levels keep clear of them.
    inner = []
    # South-west of the junction the fields of four levels and a start leave
    # no room for a building; south-east there is room for a narrow one.
    for i, (x, z, w, d, floors, col) in enumerate(((-45, 45, 18, 18, 9, "#8fa3b8"), (45, -49, 12, 18, 7, "#b5705a"),
                                                   (45, 45, 16, 16, 12, "#d9d2c3"))):
        b = building(w, d, floors, col, name="Building%d" % (i + 1))
        b["position"] = [x, 0, z]
        inner.append(b)
    blocks = []
    # One row of buildings along each street that faces the play area (rows
    # behind them would hardly show and cost the renderer as much): north of
    # the north street, south of the south street, east and west.
    for n, (x0, x1) in enumerate(((-155, -95), (-75, -18), (18, 65), (87, 127))):
        blocks += block_buildings("North%d_" % n, x0, x1, 92, 117, rng, 10)
    for n, (x0, x1) in enumerate(((-127, -97), (-73, -18), (18, 65), (87, 155))):
        blocks += block_buildings("South%d_" % n, x0, x1, -122, -102, rng, 9)
    blocks += block_buildings("East_", 89, 155, 37, 68, rng, 10)
    blocks += block_buildings("EastLow_", 89, 117, -80, 3, rng, 8)
    blocks += block_buildings("West_", -125, -97, -78, 3, rng, 8)
    # Between the avenue and the north street east of the play area.
    blocks += block_buildings("Mid_", 20, 64, 37, 68, rng, 9, skip=[(34, 56, 34, 56)])
    kids.append(node("Buildings", children=inner + blocks))

    # ---- street lamps: along the avenues and side streets; a few light up at night.
    lamps = []
    lit = [(16.4, 36), (-16.4, 36), (16.4, -103), (-16.4, -103), (83, 36), (-100, 8.5)]
    for i, (x, z) in enumerate(lit):
        rot = 0 if z == 8.5 else 90 if x < 0 else -90
        lamps.append(inst("props/StreetLampLit", "LitLamp%d" % i, (x, 0, z), rot=(0, rot, 0)))
    lamps.append(grid_block("LampNS_E", "props/StreetLamp", (16.4, 0, 60), 5, 5, (0, 0, 25), (0, 0, 0), rot=(0, -90, 0)))
    lamps.append(grid_block("LampNS_W", "props/StreetLamp", (-16.4, 0, 60), 5, 5, (0, 0, 25), (0, 0, 0), rot=(0, 90, 0)))
    lamps.append(grid_block("LampNS_ES", "props/StreetLamp", (16.4, 0, -128), 3, 3, (0, 0, -25), (0, 0, 0), rot=(0, -90, 0)))
    lamps.append(grid_block("LampNS_WS", "props/StreetLamp", (-16.4, 0, -128), 3, 3, (0, 0, -25), (0, 0, 0), rot=(0, 90, 0)))
    # Along the north avenue they start past where the levels' cars turn
    # round (x = +-120): a lamp in the arc of a car's turn stops it for good.
    lamps.append(grid_block("LampEW_E", "props/StreetLamp", (135, 0, 32.5), 3, 3, (25, 0, 0), (0, 0, 0), rot=(0, 180, 0)))
    lamps.append(grid_block("LampEW_W", "props/StreetLamp", (-135, 0, 32.5), 3, 3, (-25, 0, 0), (0, 0, 0), rot=(0, 180, 0)))
    kids.append(node("StreetLamps", children=lamps))

    # ---- the park north-west of the play area: lawn, paths, trees, fountain, benches.
    park = [
        ground_box("Lawn", "ground", -155, -97, 37, 68, "#6f9e4a", "grass", 4, top=0.01, thick=0.02),
        ground_box("PathA", "road", -155, -97, 51, 54, "#c8b89a", "soil", 3, top=0.02, thick=0.02),
        ground_box("PathB", "road", -127.5, -124.5, 37, 68, "#c8b89a", "soil", 3, top=0.02, thick=0.02),
        inst("props/Fountain", "Fountain", (-126, 0, 52.5)),
        grid_block("ParkTreeN", "props/BirchTree", (-150, 0, 62), 6, 6, (10, 0, 0), (0, 0, 0)),
        grid_block("ParkTreeS", "props/OakTree", (-150, 0, 42), 6, 6, (10, 0, 0), (0, 0, 0)),
        inst("props/Bench", "Bench0", (-134, 0, 56), rot=(0, 180, 0)),
        inst("props/Bench", "Bench1", (-118, 0, 56), rot=(0, 180, 0)),
        inst("props/Bench", "Bench2", (-134, 0, 49)),
        inst("props/Bench", "Bench3", (-118, 0, 49)),
    ]
    kids.append(node("Park", children=park))

    # ---- parked cars along the curbs of the side streets (clear of the lanes,
    # and away from the avenues, where the levels' cars turn round at the ends
    # of their runs and would stop for anything in front of them).
    parked = []
    k = 0
    for x, z in [(x, 75.5) for x in range(90, 127, 8)] + [(x, -85.5) for x in range(-126, -98, 8)]:
        rot = 90
        if True:
            if rng.random() < 0.75:
                parked.append(inst("props/ParkedCar", "Parked%d" % k, (x, 0, z), rot=(0, rot, 0), override={
                    "Shell": {"components": {"MeshRenderer": {"material": {"color": rng.choice(CAR_COLORS)}}}}}))
                k += 1
    kids.append(node("ParkedCars", children=parked))

    # ---- moving traffic round two blocks, keeping right; they stop for the tractor.
    kids.append(traffic_loop("TrafficNE", loop_points(75, 135, 80, 125, 3.0), 3, 8.0, ["#1e88e5", "#fdd835", "#43a047", "#eeeeee"]))
    kids.append(traffic_loop("TrafficSW", loop_points(-135, -85, -130, -90, 3.0), 3, 7.5, ["#f4511e", "#263238", "#8e24aa"]))

    # ---- pedestrians on the sidewalks.
    paths = [
        [(14, 40), (14, 150)], [(-14, 150), (-14, 40)], [(14, -105), (14, -185)], [(-14, -185), (-14, -105)],
        [(30, 31), (150, 31)], [(140, 31), (40, 31)], [(-100, 31), (-180, 31)], [(-150, 9), (-100, 9)],
        [(20, 88), (72, 88)], [(-126, -98), (-30, -98)], [(83, 40), (83, 70)], [(-93, -110), (-93, -180)],
        [(-150, 52.5), (-100, 52.5)], [(-126, 40), (-126, 66)],
    ]
    kids.append(walkers("Pedestrians", paths, ["#c0392b", "#2980b9", "#27ae60", "#f39c12", "#8e44ad", "#ecf0f1", "#16a085"]))
    return node("Environment_City", position=[0, 0, 0], children=kids)


def main():
    write_props()
    OUT.write(os.path.join(HERE, "OffRoad.json"), offroad())
    OUT.write(os.path.join(HERE, "City.json"), city())
    OUT.finish()


if __name__ == "__main__":
    main()
