#!/usr/bin/env python3
"""Writes the 25 level roots (Level00.json .. Level24.json), the tractor's
and the farmer's start marker of every level (TractorPositions.json,
FarmerPositions.json, placed by GamePlay) and the shared mechanics prefabs
(content/prefabs/mechanics/*.json).

Farming levels: a field of patches in front of the tractor's start, its
crop area, the implement of each tractor (mounted at level start), the
implement buttons and the field-progress panel. Transport levels (4, 9,
14, 19, 24): the hitch volumes, the standing trolley's hitch point, the
loose load, ground surfaces that count fallen loads, the destination with
its arrow, the parking zone with its bar, fatal obstacles, and traffic in
the city. Every level: ground under the tractor and the driving controls.

Run from anywhere: python3 content/prefabs/levels/generate.py (--check: only say
whether the files are up to date). Helpers shared with the environments'
generator: tools/content/prefabgen.py.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "content"))
import prefabgen  # noqa: E402
from prefabgen import comp, mat, node, rect  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = prefabgen.Output(__file__)
MECH = os.path.join(HERE, "..", "mechanics")

# Where each level's tractor starts (x, z, heading), by level index: the
# source of the start markers and of where each field goes. The farmer
# starts beside the tractor, FARMER_OFFSET (x, z) in the tractor's frame,
# facing a quarter turn to its right. A farming level's start here is where
# its field is laid out from; the tractor then starts FIELD_APPROACH m short
# of the field, heading straight for it (layout()).
FARMER_OFFSET = (-7, -0.5)  # level with the door: walking straight at the tractor he reaches it
FIELD_APPROACH = 10.0  # m from the tractor's start to the field's near side
STARTS = {}
for env_first, count in ((0, 15), (15, 10)):
    for k in range(count):
        xs = [-60, -30, 0, 30, 60]
        zs = [-50, -20, 10]
        rots = [0, 90, 180, 270, 45]
        STARTS[env_first + k] = (xs[k % 5], zs[k // 5], rots[k % 5])
# Transport levels start in line with the standing trolley (GamePlay's
# StandingTrolley at (-15, 5), its hitch point towards +x at x = -13.7),
# facing away from it with the hitch 7.6 m from the trolley's: backing
# straight up hitches it, with the driving camera looking back at it.
for level in (4, 9, 14, 19, 24):
    STARTS[level] = (-4, 5, 90)
# Round the city's middle there is room for a field and the turns round it
# in a few places only: levels 21 and 22 start by two of them.
STARTS[21] = (34, -35, 0)
STARTS[22] = (-60, -50, 180)

# Each tractor's hitch (child 4) along its length, m behind its origin.
HITCH_Z = [-2.1, -2.205, -2.625, -2.415]
IMPLEMENT_Y = [0.45, 0.47, 0.56, 0.52]
CROPS = {0: "WheatAREA", 1: "SunflowerAREA", 2: "CornAREA", 3: "RiceAREA", 4: "CottonAREA"}
KINDS = ["Plougher", "Seeder", "Sprayer", "Harvester"]
STEP = 1.5  # m between patch centres, at the least

# The smallest field, in m (width along x, depth along z). The tractors turn on a circle of 8.6-10 m at working speed (10
# km/h) and roll 1.5 m once the throttle is let go (tests/game/mechanics
# GamePlayTest measures both): 18 m leaves room for a turn and a stop with
# half as much again to spare. Fields grow from this through an environment
# to 30 x 22.5 m, with the same patch counts as ever, by larger patches.
MIN_FIELD = (24.0, 18.0)
MAX_FIELD_GROWTH = (6.0, 4.5)

# Things a field must keep clear of (x0, x1, z0, z1), per environment.
BLOCKED = {
    # The farmyard (barn, silo, farmhouse, the trolley's place), the two
    # tracks, the fenced stubble field with its bales and the pond.
    0: [(-49, -31, 28, 52), (-48, -40, 52, 60), (-26, -14, 24, 36), (-34, 4, -8, 18), (-5, 5, -140, 140), (-140, 140, 15, 25),
        (-101, -57, 27, 77), (-24, -3, 58, 75)],
    1: [(-56, -34, -56, -34), (-55, -35, 35, 55), (33, 57, -57, -33), (36, 54, 36, 54), (-108, -82, -13, 13), (82, 108, -13, 13),
        (-16, 16, -111, -79), (-16, 16, 79, 111), (-6, 6, -160, 160), (-160, 160, 14, 26), (-34, 4, -8, 18),
        # The blocks of buildings round the play area, and the side streets.
        (-125, -97, -78, 3), (89, 117, -80, 3), (20, 64, 37, 68), (-160, 160, -122, -102), (-160, 160, 92, 117),
        (-92, -78, -160, 160), (68, 82, -160, 160), (-160, 160, -97, -83), (-160, 160, 73, 87)],
}


def box(size, trigger=False, center=None):
    c = comp("BoxCollider", size=list(size), isTrigger=trigger)
    if center:
        c["center"] = list(center)
    return c


def mesh(kind, color, texture=None, tiling=None):
    return prefabgen.mesh(kind, mat(color, texture, tiling))


# ------------------------------------------------------------------ shared prefabs

def badge_label(text):
    return node("Label", components=[rect((0, 0), (1, 1), (0, 0), (0, 0)), comp("Text", text=text, fontSize=26, color="#ffffff", bold=True)])


def implement_button(name, active, color, icon, label):
    """A round button with its arrow and what it does written under it, above the
    accelerator where the right thumb rests; Q works it too."""
    n = node(name, components=[rect((1, 1), (1, 1), (92, 92), (-100, -290)), comp("Image", color=color, radius=46),
                               comp("Button", onClick=[{"target": "./LevelHUD", "component": "BtnsController", "op": "MachineUpDown"}]),
                               comp("KeyShortcut", keys=["q"])],
             children=[node("Icon", components=[rect((0.5, 0.5), (0.5, 0.5), (44, 44), (0, -10)), comp("Image", color="#ffffff", icon=icon, raycastTarget=False)]),
                       node("Label", components=[rect((0, 1), (1, 1), (0, 24), (0, -24)),
                                                 comp("Text", text=label, fontSize=15, color="#ffffff", bold=True, align="Center")])])
    if not active:
        n = {"name": name, "active": False, **{k: v for k, v in n.items() if k != "name"}}
    return n


def driving_hud():
    """Gear lever, handbrake and control-scheme button, shown with the driving controls.
    For thumbs on a phone held sideways: the lever beside the brake pedal,
    the handbrake beside the steering, both low and out of the middle of
    the view; the lever a thumb's width across."""
    lever_bind = [{"target": "./GearLever", "component": "GearSlider", "op": "ValueChanged"}]
    lever = node("GearLever", components=[
        rect((1, 1), (1, 1), (84, 170), (-365, -150)),
        comp("Image", color="#1d2330cc", radius=12),
        comp("Scrollbar", direction=3, size=0.3, value=0.0, handle="./GearLever/Handle", onValueChanged=lever_bind),
        comp("GearSlider", sb="./GearLever", D="./GearLever/D", R="./GearLever/R", P="./GearLever/P"),
    ], children=[
        node("Handle", components=[rect((0, 0), (1, 0.3), (0, 0), (0, 0)), comp("Image", color="#e8e8e8", radius=10)]),
        node("D", active=False, components=[rect((0.5, 0), (0.5, 0), (44, 44), (0, -30)), comp("Image", color="#39b54a", radius=10, raycastTarget=False),
                                            comp("GearIndicator", gear=1)], children=[badge_label("D")]),
        node("R", active=False, components=[rect((0.5, 1), (0.5, 1), (44, 44), (0, 30)), comp("Image", color="#d9534f", radius=10, raycastTarget=False),
                                            comp("GearIndicator", gear=-1)], children=[badge_label("R")]),
        node("P", active=False, components=[rect((0.5, 0.5), (0.5, 0.5), (44, 44), (-72, 0)), comp("Image", color="#888888", radius=10, raycastTarget=False)],
             children=[badge_label("P")]),
    ])
    lever["components"].append(comp("KeyShortcut", keys=["g"]))
    handbrake = node("Handbrake", components=[
        rect((0, 1), (0, 1), (96, 96), (380, -110)),
        comp("Image", color="#c0392bdd", icon="Hand", radius=48),
        comp("PointerEvents", onPointerDown=[{"target": "./Handbrake", "component": "HANDBREAK", "op": "pointer_down"}],
             onPointerUp=[{"target": "./Handbrake", "component": "HANDBREAK", "op": "pointer_up"}]),
        comp("HANDBREAK"),
    ])
    changer = node("ChangeControls", components=[
        rect((0, 0), (0, 0), (76, 76), (56, 56)),
        comp("Image", color="#1d2330cc", icon="SteeringWheel", radius=14),
        comp("Button", onClick=[{"target": "./ChangeControls", "component": "ChangeControls", "op": "ChangeControlsBtn"}]),
        comp("ChangeControls", controlChanger="./ChangeControls", arrows="ArrowLeft", steering="SteeringWheel"),
        comp("KeyShortcut", keys=["c"]),
    ])
    return node("DrivingHud", comment="The level's own driving controls; moved into the driving controls at level start.",
                components=[rect((0, 0), (1, 1), (0, 0), (0, 0)), comp("LevelMount", onto="GameCanvas/DrivingControls")],
                children=[lever, handbrake, changer])


def patch_template(kind, crop, sx, sz):
    """One patch: a trigger, a hidden renderer that shows the worked look, and
    (sprayed and harvested fields) four plants that grow in. The patch is
    scaled to its look, so its children and collider are sized in its units.
    The worked look is a flat ground texture (one tile a patch) a little over
    the unworked ground, never a raised block."""
    looks = {
        "Plougher": ("#ffffff", "ploughed", 0.06),
        "Seeder": ("#ffffff", "seedRows", 0.06),
        "Sprayer": ("#8ccfae", "cropRows", 0.05),  # the rows darker and fresher where they are wet, a sheen
        "Harvester": ("#ffffff", "stubble", 0.04),
    }
    color, tex, h = looks[kind]
    trig_h = 0.8  # m of trigger above the ground
    # The triggers tile the field edge to edge: wherever the implement passes
    # over the field it touches a patch, and a pass a little off the line
    # between two columns still works both.
    p = node("Patch{i}", position=[0, h / 2, 0], scale=[sx, h, sz], components=[
        comp("PatchTrigger"),
        box((1, trig_h / h, 1), True, center=(0, (trig_h / 2 - h / 2) / h, 0)),
        dict(mesh("plane", color, tex), enabled=False),
    ])
    if kind == "Sprayer":
        p["components"][2]["material"]["emissive"] = 0.08
    if kind == "Harvester":
        # The standing wheat: four tufts over the patch, cut down to stubble
        # (their tweens shrink them) when the header passes.
        # Cut, a tuft shrinks to a low clump and the patch's stubble shows.
        # Two of the four plants carry a tuft (on one diagonal, a little
        # larger), the other two only their tween: the ripe crop's ground
        # fills between them, and a field of 300 patches draws half the
        # triangles (a tuft is 200).
        full, cut = 0.85, 0.05
        tuft, clump = 1.0 / STEP, 0.4 / STEP  # share of the patch a tuft covers, standing and cut
        look = {"type": "MeshRenderer", "mesh": "box", "model": "models/wheat_tuft", "material": {"color": "#ffffff"},
                "castShadows": False}
        p["children"] = [node("Plant%d" % c, position=[dx, 0.5, dz], scale=[tuft, full / h, tuft], components=(
            [dict(look)] if c in (0, 3) else []) + [
            comp("ScaleTween", enabled=False, **{"from": [tuft, full / h, tuft]}, to=[clump, cut / h, clump],
                 duration=0.4, delay=0.05 * c, smooth=True),
        ]) for c, (dx, dz) in enumerate(QUARTERS)]
    elif kind == "Sprayer":
        plant_color = {"Sprayer": "#58b342", "Harvester": "#e3c76b"}[kind]
        plant_mesh = "cone" if kind == "Sprayer" else "cylinder"
        ph, pw = (0.5, 0.22) if kind == "Sprayer" else (0.2, 0.3)
        kids = []
        for c, (dx, dz) in enumerate(QUARTERS):
            y = (h / 2 + ph / 2) / h  # standing on the patch's top
            # A young plant's leaves (the cone shows while the model cannot be loaded).
            look = dict(mesh(plant_mesh, plant_color), model="models/crop_sprout")
            kids.append(node("Plant%d" % c, position=[dx, y, dz], scale=[0, 0, 0], components=[
                look,
                comp("ScaleTween", enabled=False, to=[pw / STEP, ph / h, pw / STEP], duration=0.4, delay=0.05 * c, smooth=True),
            ]))
        p["children"] = kids
    return p


# Where a patch's four plants stand, in patch units (a quarter in from each side).
QUARTERS = ((-0.25, -0.25), (0.25, -0.25), (-0.25, 0.25), (0.25, 0.25))


def field_ground(kind, w, d, cols, rows):
    """What the field looks like before it is worked (drawn under the patches,
    one texture tile a patch so the rows line up with the worked ones)."""
    look = {
        "Plougher": ("#e8dcc0", "stubble"),  # last year's stubble, to be ploughed
        "Seeder": ("#ffffff", "ploughed"),
        "Sprayer": ("#e6e8c0", "cropRows"),  # the young crop, a little dry
        "Harvester": ("#e0bf58", "stubble"),  # ripe: the straw at the wheat's feet, seen between the stalks
    }[kind]
    return node("FieldLook", position=[0, 0.01, 0], scale=[w, 1, d],
                components=[mesh("plane", look[0], look[1], [cols, rows])])


def field_edge(w, d):
    """The field's edge as seen from the driving seat: a trodden headland
    strip round it (tyre tracks along it) and a marker post at each corner."""
    band = 2.5  # m of headland
    strips = []
    for name, pos, rot, length in (
            ("HeadlandN", (0, d / 2 + band / 2), 90, w + 2 * band), ("HeadlandS", (0, -d / 2 - band / 2), 90, w + 2 * band),
            ("HeadlandE", (w / 2 + band / 2, 0), 0, d), ("HeadlandW", (-w / 2 - band / 2, 0), 0, d)):
        strips.append(node(name, position=[round(pos[0], 3), 0.012, round(pos[1], 3)], rotation=[0, rot, 0] if rot else None,
                           scale=[band, 1, round(length, 3)],
                           components=[mesh("plane", "#ffffff", "headland", [1, round(length / band, 2)])]))
    posts = []
    for i, (sx, sz) in enumerate(((-1, -1), (1, -1), (-1, 1), (1, 1))):
        x, z = sx * (w / 2 + band), sz * (d / 2 + band)
        # A stake with red bands and a pennant (content/models/make_models.py), turned to show it to the field.
        posts.append(node("Post%d" % i, position=[round(x, 3), 0, round(z, 3)], rotation=[0, (45, 135, 315, 225)[i], 0],
                          components=[dict(mesh("cylinder", "#f2efe6"), model="models/field_marker", castShadows=False)]))
    return node("FieldEdge", children=strips + posts)


# How wide each implement works, m: what its model covers (content/models/
# make_models.py): the plough's bar and depth wheel, the drill's press
# roller, the sprayer's booms tip to tip, the header's crop dividers. At
# 5 m a pass over the first fields' 2.4 m columns works three or four of
# them wherever it runs, so passes a tractor's turn apart leave little
# between them.
WORKING_WIDTH = {"Plougher": 5.0, "Seeder": 5.0, "Sprayer": 6.3, "Harvester": 5.0}


def implement(kind, v):
    """The implement of tractor v: a trigger tagged with its kind, its effects first."""
    effects = {"Plougher": ("dust", 3), "Harvester": ("chaff", 3), "Sprayer": ("spray", 8), "Seeder": (None, 0)}[kind]
    kids = []
    pk, n = effects
    reach = WORKING_WIDTH[kind] / 2 - 0.25  # the outermost effect, m from the middle
    for i in range(n):
        x = round(-reach + 2 * reach * i / max(1, n - 1), 3)
        kids.append(node("Effect%d" % i, active=False, position=[x, -0.2, -0.3], components=[comp("ParticleEmitter", kind=pk)]))
    frame_color = {"Plougher": "#b23a2e", "Seeder": "#2d6db5", "Sprayer": "#e0a526", "Harvester": "#3c8d40"}[kind]
    kids.append(node("Frame", position=[0, 0.15, 0], scale=[2.6, 0.25, 0.3], components=[mesh("box", frame_color, "metal")]))
    if kind == "Plougher":
        for i in range(3):
            kids.append(node("Disc%d" % i, position=[-0.9 + 0.9 * i, -0.15, -0.2], scale=[0.1, 0.7, 0.7], components=[mesh("wheel", "#777777", "metal")]))
    elif kind == "Seeder":
        kids.append(node("Hopper", position=[0, 0.6, 0], scale=[2.2, 0.7, 0.8], components=[mesh("box", frame_color, "metal")]))
    elif kind == "Sprayer":
        kids.append(node("Tank", position=[0, 0.7, 0.3], scale=[0.9, 0.9, 0.9], components=[mesh("cylinder", "#f2f2f2")]))
        kids.append(node("Boom", position=[0, 0.05, -0.3], scale=[3.2, 0.08, 0.08], components=[mesh("box", "#555555", "metal")]))
    else:
        kids.append(node("Header", position=[0, 0.1, -0.4], scale=[2.8, 0.6, 0.8], components=[mesh("box", frame_color, "metal")]))
    # The modelled implement on a last child; the box parts above stay, switched off.
    for k in kids:
        for c in k.get("components", []):
            if c.get("type") == "MeshRenderer":
                c["enabled"] = False
    model = {"Plougher": "plough", "Seeder": "seeder", "Sprayer": "sprayer", "Harvester": "header"}[kind]
    kids.append(node("Model", components=[{"type": "MeshRenderer", "mesh": "box", "model": "models/" + model,
                                           "material": {"color": frame_color}}]))
    return node("%s%d" % (kind, v), tag=kind, position=[0, IMPLEMENT_Y[v], HITCH_Z[v] - 0.9],
                components=[box((WORKING_WIDTH[kind], 1.0, 1.2), True), comp("LevelMount", vehicle=v)], children=kids)


def field_hud(level_kind):
    bar_color = "#7ed957" if level_kind == "field" else "#4fc3f7"
    panel = "FieldPanel" if level_kind == "field" else "ParkPanel"
    label = "FIELD WORK" if level_kind == "field" else "PARKING"
    return node(panel, active=False, components=[rect((0.5, 0), (0.5, 0), (380, 54), (0, 110)), comp("Image", color="#1d2330cc", radius=12)],
                children=[
                    node("Back", components=[rect((0, 0.5), (1, 0.5), (-20, 16), (0, 8)), comp("Image", color="#00000088", radius=6)]),
                    node("Bar", components=[rect((0, 0.5), (1, 0.5), (-20, 16), (0, 8)),
                                            comp("Image", color=bar_color, fillMethod="Horizontal", fillAmount=0.0, radius=6)]),
                    node("Label", components=[rect((0, 0), (1, 0), (0, 22), (0, 14)), comp("Text", text=label, fontSize=16, align="Center", bold=True)]),
                ])


def ground_surfaces(env, transport):
    """Ground under the level; in transport levels every surface counts fallen loads."""
    fail = [comp("LevelFail")] if transport else []
    out = [node("Ground", tag="ground", position=[0, -0.5, 0], components=[box((600, 1, 600))] + fail)]
    if transport:
        if env == 0:
            out.append(node("Cube", tag="offroad_area", position=[0, -0.49, 0], components=[box((8, 1, 260))] + fail))
            out.append(node("Cube", tag="offroad_area", position=[0, -0.49, 20], components=[box((260, 1, 8))] + fail))
        else:
            out.append(node("Cube", tag="road", position=[0, -0.49, 0], components=[box((10, 1, 300))] + fail))
            out.append(node("Cube", tag="road", position=[0, -0.49, 20], components=[box((300, 1, 10))] + fail))
    return node("Surfaces", children=out)


# ------------------------------------------------------------------ levels

# Solid things in BLOCKED (not the tracks and roads) keep TURN_ROOM m from
# a field: the tractor turns round beyond the field's ends (a turning circle
# of up to 10 m and the implement behind it).
TURN_ROOM = 12.0
TRACKS = {
    0: [(-5, 5, -140, 140), (-140, 140, 15, 25)],
    1: [(-6, 6, -160, 160), (-160, 160, 14, 26), (-56, -34, -56, -34), (-92, -78, -160, 160), (68, 82, -160, 160),
        (-160, 160, -97, -83), (-160, 160, 73, 87)],
}


def clear(env, x0, x1, z0, z1, sx, sz):
    for (a0, a1, b0, b1) in BLOCKED[env]:
        m = 0 if (a0, a1, b0, b1) in TRACKS[env] else TURN_ROOM
        if x0 - m < a1 and x1 + m > a0 and z0 - m < b1 and z1 + m > b0:
            return False
    # Keep the tractor's and the farmer's start free.
    if x0 - 8 < sx < x1 + 8 and z0 - 8 < sz < z1 + 8:
        return False
    return True


def place_field(env, level, w, d):
    sx, sz, rot = STARTS[level]
    fx, fz = math.sin(math.radians(rot)), math.cos(math.radians(rot))
    # Ahead of the tractor where there is room, so the field is in view once
    # the farmer is aboard; else to one side.
    for turn in (0, 45, -45, 90, -90, 135, -135, 180):
        a = math.radians(rot + turn)
        ux, uz = math.sin(a), math.cos(a)
        for gap in (10, 14, 18, 24, 32, 40, 48, 56):
            cx = sx + ux * (gap + (abs(ux) * w + abs(uz) * d) / 2)
            cz = sz + uz * (gap + (abs(ux) * w + abs(uz) * d) / 2)
            if clear(env, cx - w / 2, cx + w / 2, cz - d / 2, cz + d / 2, sx, sz):
                return round(cx, 2), round(cz, 2)
    raise SystemExit("no room for the field of level %d" % level)


def layout(level):
    """A farming level's field centre (x, z) and its size, and the tractor's start (x, z, heading)."""
    env = 0 if level < 15 else 1
    cols, rows, w, d = field_size(env, level)
    cx, cz = place_field(env, level, w, d)
    sx, sz, _ = STARTS[level]
    dist = math.hypot(cx - sx, cz - sz)
    ux, uz = (cx - sx) / dist, (cz - sz) / dist
    reach = (abs(ux) * w + abs(uz) * d) / 2 + FIELD_APPROACH  # centre to start, the near side FIELD_APPROACH ahead
    if dist > reach:
        sx, sz = cx - ux * reach, cz - uz * reach
    heading = round(math.degrees(math.atan2(ux, uz))) % 360
    return (cx, cz), (cols, rows, w, d), (round(sx, 2) + 0.0, round(sz, 2) + 0.0, heading)


# The standing trolley stands this far beyond a farming level's field (m
# from the far side to its middle: clear of the tractor's turns there).
TROLLEY_BEYOND = 30.0


# What else the standing trolley keeps clear of (x0, x1, z0, z1): the farm's
# fences; the city's lit lamps and the blocks its own traffic drives round.
TROLLEY_AVOID = {
    0: [(-59, -57, 28, 58), (-100, -58, 75, 77), (-101, -99, 28, 76), (-170, -102, 25, 27), (-170, -92, 13, 15),
        (-150, -8, -109, -107), (8, 92, -109, -107), (92, 170, 25, 27), (92, 170, 13, 15), (-7, -5, 78, 175), (5, 7, 96, 175),
        (-7, -5, -175, -108), (5, 7, -175, -96)],
    1: [(-141, -79, -136, -84), (69, 141, 74, 131), (15.4, 17.4, 35, 37), (-17.4, -15.4, 35, 37), (15.4, 17.4, -104, -102),
        (-17.4, -15.4, -104, -102), (82, 84, 35, 37), (-101, -99, 7.5, 9.5)],
}


def trolley_stand(level):
    """Where a farming level parks the standing trolley, (x, z, heading):
    beyond its field, straight on from the start or a little to one side, so
    the tractor's arrow (which points at the trolley) points across the
    field; None where there is no room for it there."""
    env = 0 if level < 15 else 1
    (cx, cz), (_, _, w, d), (sx, sz, rot) = layout(level)
    # It may stand on a track, and on its own place in the haulage levels.
    solid = [b for b in BLOCKED[env] if b not in TRACKS[env] and b != (-34, 4, -8, 18)] + TROLLEY_AVOID[env]
    r = 7  # m kept clear round it
    for beyond in (TROLLEY_BEYOND, TROLLEY_BEYOND + 10, TROLLEY_BEYOND + 20):
        for turn in (0, 20, -20):
            a = math.radians(rot + turn)
            ux, uz = math.sin(a), math.cos(a)
            reach = (abs(ux) * w + abs(uz) * d) / 2 + beyond
            x, z = cx + ux * reach, cz + uz * reach
            if all(not (x - r < a1 and x + r > a0 and z - r < b1 and z + r > b0) for (a0, a1, b0, b1) in solid):
                return round(x, 2) + 0.0, round(z, 2) + 0.0, rot
    return None  # nowhere beyond the field: it stays in its haulage place


def start_of(level):
    return STARTS[level] if level % 5 == 4 else layout(level)[2]


def farming_levels(env):
    first, last = (0, 14) if env == 0 else (15, 24)
    return [l for l in range(first, last + 1) if l % 5 != 4]


def field_size(env, level):
    """Patches across and along the field, and the field's width and depth in m."""
    levels = farming_levels(env)
    k = levels.index(level)
    t = k / (len(levels) - 1)
    cols = round(10 + 10 * t)
    target = 50 + 250 * t
    rows = max(5, round(target / cols))
    w = max(cols * STEP, MIN_FIELD[0] + MAX_FIELD_GROWTH[0] * t)
    d = max(rows * STEP, MIN_FIELD[1] + MAX_FIELD_GROWTH[1] * t)
    return cols, rows, round(w, 2), round(d, 2)


def farming_level(level):
    env = 0 if level < 15 else 1
    kind = KINDS[level % 5]
    crop = CROPS[(level % 15) // 5 if env == 0 else 3 + (level - 15) // 5]
    (cx, cz), (cols, rows, w, d), _ = layout(level)
    sx, sz = round(w / cols, 4), round(d / rows, 4)
    x0, z0 = -w / 2 + sx / 2, -d / 2 + sz / 2
    tmpl = patch_template(kind, crop, sx, sz)
    tmpl["position"] = [round(x0, 4), tmpl["position"][1], round(z0, 4)]
    seeded = {"color": "#ffffff", "texture": "seedRows", "tiling": [1, 1]}
    field = node("Field", position=[cx, 0, cz], components=[comp("Manager", pBar="./LevelHUD/FieldPanel/Bar", SeederMat=seeded)],
                 children=[{"repeat": {"count": cols * rows, "columns": cols, "step": [sx, 0, 0], "rowStep": [0, 0, sz]}, "template": tmpl}])
    look = field_ground(kind, w, d, cols, rows)
    look["position"] = [cx, look["position"][1], cz]
    edge = field_edge(w, d)
    edge["position"] = [cx, 0, cz]
    area = node(crop, position=[cx, 1.5, cz], components=[box((w + 6, 3, d + 6), True), comp("FieldAreaProgress")])
    marker = node("FieldMarker", position=[cx, 0, cz], components=[comp("DrawGimzo", size=2.0, colors=[0.3, 0.9, 0.3, 1])])
    machines = ["./Implements/%s%d" % (kind, v) for v in range(4)]
    # Sort order 0: the level's HUD draws under GameCanvas (later in the scene), so its panels and shades cover it.
    hud = node("LevelHUD", components=[comp("Canvas", sortOrder=0),
                                      comp("BtnsController", btnUp="./LevelHUD/BtnUp", btnDown="./LevelHUD/BtnDown", machineDownStatus=False, machines=machines),
                                      comp("DrivingOnly")],
               children=[
                   field_hud("field"),
                   implement_button("BtnDown", True, "#2d6db5dd", "ArrowDown", "LOWER"),
                   implement_button("BtnUp", False, "#e0a526dd", "ArrowUp", "LIFT"),
               ])
    place = trolley_stand(level)
    stand = [node("TrolleyStand", position=[place[0], 0, place[1]], rotation=[0, place[2], 0], components=[comp("TrolleyStand")])] if place else []
    return node("Level%02d" % level, comment="Farming level %d: %s with the %s (%d patches)." % (level, crop, kind, cols * rows),
                children=[ground_surfaces(env, False), look, field, area, marker,
                          node("Implements", children=[implement(kind, v) for v in range(4)]), hud, {"prefab": "mechanics/DrivingHud"}, edge] + stand)


TRANSPORT = {
    # level: (destination x, z, parking seconds, obstacles [(x, z, sx, sz)], traffic loops)
    # Each keeps 10 m clear of solid props. 4: east of the barn's big door; 9: at the orchard's edge; 14: by the
    # windmill; 19: beside the blue tower block west of the junction; 24: beside the red brick
    # building south-east of the junction (the objective texts name them).
    4: (-14, 46, 5, [(12, -14, 2, 2), (2, 40, 2, 2)], []),
    9: (60, 90, 6, [(45, 0, 2, 2), (30, 45, 3, 2), (75, 35, 2, 3)], []),
    14: (86, -40, 7, [(40, -12, 2, 2), (60, -30, 3, 2), (10, -22, 2, 2)], []),
    19: (-66, 45, 6, [(-20, 32, 1, 1), (-60, 32, 1, 1)],
         [[(-8, -120), (-8, 120)], [(-120, 28), (120, 28)]]),
    24: (62, -49, 8, [(20, 8, 1, 1), (72, -64, 1, 1), (40, 8, 1, 1)],
         [[(8, 120), (8, -120)], [(120, 12), (-120, 12)], [(-7, -140), (-7, 140)]]),
}

# A level car's zone: the trigger ahead of it (CAR_ZONE_WIDTH wide, reaching
# CAR_ZONE_AHEAD in front of its middle) swept along its lane, and round the
# turn at each end. Anything solid in it stops the car for good, so obstacles
# keep OBSTACLE_CLEARANCE away from it.
CAR_ZONE_WIDTH = 3.0
CAR_ZONE_AHEAD = 7.5
OBSTACLE_CLEARANCE = 1.5


def check_obstacles_clear_of_traffic(level, obstacles, loops):
    for (ox, oz, sx, sz) in obstacles:
        for (ax, az), (bx, bz) in loops:
            # The lane as a rectangle along the axes (every lane runs along x or z),
            # grown by half the zone's width and the clearance.
            grow = CAR_ZONE_WIDTH / 2 + OBSTACLE_CLEARANCE
            lo_x, hi_x = min(ax, bx) - grow, max(ax, bx) + grow
            lo_z, hi_z = min(az, bz) - grow, max(az, bz) + grow
            if ox + sx / 2 > lo_x and ox - sx / 2 < hi_x and oz + sz / 2 > lo_z and oz - sz / 2 < hi_z:
                raise SystemExit("level %d: the obstacle at (%g, %g) is within %g m of a car's zone on the lane %s-%s"
                                 % (level, ox, oz, OBSTACLE_CLEARANCE, (ax, az), (bx, bz)))
            for (ex, ez) in ((ax, az), (bx, bz)):
                reach = CAR_ZONE_AHEAD + CAR_ZONE_WIDTH / 2 + OBSTACLE_CLEARANCE
                dx = max(abs(ox - ex) - sx / 2, 0)
                dz = max(abs(oz - ez) - sz / 2, 0)
                if math.hypot(dx, dz) < reach:
                    raise SystemExit("level %d: the obstacle at (%g, %g) is in a car's turn at %s" % (level, ox, oz, (ex, ez)))


def loose_load(level):
    """Loose load items laid out on the trolley bed (relative to the trolley body)."""
    items = []
    colors = ["#c8a14a", "#9c6b3c", "#3e8e41", "#d35400"]
    for i in range(6):
        cx = -0.45 + 0.9 * (i % 2)
        cz = -1.1 + 1.1 * (i // 2)
        items.append(node("Item%d" % i, tag="TransportItem", position=[cx, 1.05, cz], scale=[0.7, 0.6, 0.8],
                          components=[comp("Rigidbody", mass=25), comp("BoxCollider", size=[1, 1, 1], friction=0.9),
                                      dict(mesh("box", colors[level % 4], "wood"), model="models/load_crate")]))
    return node("LooseLoad", active=False, children=items)


def transport_level(level):
    env = 0 if level < 15 else 1
    dx, dz, park, obstacles, loops = TRANSPORT[level]
    check_obstacles_clear_of_traffic(level, obstacles, loops)
    off = [None] * 15
    city = [None] * 10
    if env == 0:
        off[level] = "./Destination"
    else:
        city[level - 15] = "./Destination"
    kids = [ground_surfaces(env, True)]
    # The tractor's hitch and the trolley's drawbar meet in these two volumes;
    # they are roomy (2.0 x 1.6 m behind the tractor, 2.4 x 2.0 m at the
    # drawbar) so backing up by eye at a slight angle or a little off to one
    # side still hitches, and the hitched trolley then sits straight behind.
    kids.append(node("HitchVolumes", children=[
        node("HitchVolume%d" % v, position=[0, 0.8, HITCH_Z[v] - 0.2],
             components=[box((2.0, 1.4, 1.6), True), comp("TrailerAttachScr"), comp("LevelMount", vehicle=v)]) for v in range(4)]))
    kids.append(node("AttachTrigger", tag="AttachTrigger", position=[0, 0.6, 1.3],
                     components=[box((2.4, 1.4, 2.0), True), comp("LevelMount", standingTrolley=True)]))
    kids.append(loose_load(level))
    # The pad and the beacon over it are drawn only: the beacon is a column of
    # light the tractor parks in, not a pole (content/models/make_models.py).
    kids.append(node("Destination", position=[dx, 0, dz], children=[
        node("Beacon", components=[dict(mesh("cylinder", "#ffd23f"), model="models/beacon", castShadows=False)]),
        node("Pad", components=[dict(mesh("box", "#2e86de"), model="models/parking_pad", castShadows=False)]),
    ]))
    kids.append(node("ParkingZone", position=[dx, 1.5, dz],
                     components=[box((9, 3, 12), True), comp("Parking", parkingBar="./LevelHUD/ParkPanel/Bar", parkTime=float(park))]))
    # The arrow lies on the ground 7.5 m from the tractor's middle, towards the destination
    # (closer and beside the tractor when the destination is behind it).
    arrow_look = {"type": "MeshRenderer", "mesh": "box", "model": "models/arrow", "material": {"color": "#39d353", "emissive": 0.45}}
    kids.append(node("DestinationArrow", position=[0, 0.1, 0], components=[
        comp("DirectionArrow", target="./Destination", finalDest_OffRoad=off, finalDest_City=city), comp("LevelMount", selectedVehicle=True)],
        children=[node("Shaft", position=[0, 0, 7.5], scale=[1.6, 1.6, 1.6],
                                  components=[arrow_look, comp("GroundArrow", ahead=7.5, aside=5.5, afterHitch=True)]),
                  node("Tip", position=[0, 0, 1.1], rotation=[90, 0, 0], scale=[0.8, 0.7, 0.14],
                       components=[dict(mesh("cone", "#39d353"), enabled=False)])]))
    obs = []
    for i, (ox, oz, sx, sz) in enumerate(obstacles):
        # A boulder on the farm, a road-works barrier in the city; both fill the box collider.
        look = dict(mesh("sphere", "#6e6e6e", "soil"), model="models/rock") if env == 0 else dict(mesh("cylinder", "#d62828"), model="models/barrier")
        obs.append(node("Obstacle%d" % i, position=[ox, 0.8, oz], scale=[sx, 1.6, sz], components=[box((1, 1, 1)), comp("destroy_me"), look]))
    kids.append(node("Obstacles", children=obs))
    cars = []
    for i, loop in enumerate(loops):
        (ax, az), (bx, bz) = loop
        cars.append(node("Car%d" % i, position=[ax, 0, az], children=[
            node("Shell", position=[0, 0.8, 0], scale=[1.9, 1.2, 4.2], components=[dict(mesh("box", ["#1e88e5", "#f4511e", "#fdd835"][i % 3], "metal"), enabled=False)]),
            node("Roof", position=[0, 1.7, -0.3], scale=[1.7, 0.7, 2.2], components=[dict(mesh("box", "#263238"), enabled=False)]),
            node("Model", components=[{"type": "MeshRenderer", "mesh": "box", "model": "models/car", "material": {"color": ["#1e88e5", "#f4511e", "#fdd835"][i % 3]}}]),
        ], components=[
            comp("Rigidbody", isKinematic=True),
            comp("BoxCollider", size=[1.9, 1.6, 4.2], center=[0, 1.0, 0]),
            comp("BoxCollider", size=[CAR_ZONE_WIDTH, 2.0, 9.0], center=[0, 1.4, CAR_ZONE_AHEAD - 4.5], isTrigger=True),
            comp("PathFollower", points=[[ax, 0, az], [bx, 0, bz]], speed=7.0, loop=True),
            comp("Traffic"),
        ]))
    if cars:
        kids.append(node("Traffic", children=cars))
    kids.append(node("LevelHUD", components=[comp("Canvas", sortOrder=0)], children=[field_hud("park")]))
    kids.append({"prefab": "mechanics/DrivingHud"})
    root = node("Level%02d" % level, comment="Transport level %d: hitch the trolley, carry the load, park %d s at the destination." % (level, park),
                components=[comp("TrolleyCoupling", loads="./LooseLoad")], children=kids)
    return root


def start_markers():
    """The tractor's and the farmer's start marker of every level, in level order."""
    tractors, farmers = [], []
    ox, oz = FARMER_OFFSET
    for level in range(25):
        sx, sz, rot = start_of(level)
        a = math.radians(rot)
        fx = round(sx + ox * math.cos(a) + oz * math.sin(a), 2) + 0.0  # + 0.0: no -0.0
        fz = round(sz - ox * math.sin(a) + oz * math.cos(a), 2) + 0.0
        tractors.append(node("TractorStart%02d" % level, position=[sx, 0, sz], rotation=[0, rot, 0]))
        farmers.append(node("FarmerStart%02d" % level, position=[fx, 0, fz], rotation=[0, (rot + 90) % 360, 0]))
    return (node("TractorPositions", comment="Where each level's tractor starts, in level order.", children=tractors),
            node("FarmerPositions", comment="Where each level's farmer starts, beside the tractor, in level order.",
                 children=farmers))


def main():
    tractors, farmers = start_markers()
    OUT.write(os.path.join(HERE, "TractorPositions.json"), tractors)
    OUT.write(os.path.join(HERE, "FarmerPositions.json"), farmers)
    OUT.write(os.path.join(MECH, "DrivingHud.json"), driving_hud())
    for level in range(25):
        data = transport_level(level) if level % 5 == 4 else farming_level(level)
        OUT.write(os.path.join(HERE, "Level%02d.json" % level), data)
    OUT.finish()


if __name__ == "__main__":
    main()
