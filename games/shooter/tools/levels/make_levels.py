#!/usr/bin/env python3
"""Writes the shipped levels, their templates and animator controllers from the layouts below.

    python3 games/shooter/tools/levels/make_levels.py   # rewrites games/shooter/content/scenes/level*.json and friends

The output is committed; building the game never runs this. A designer may edit the written JSON
by hand as well (copy a level file, move walls and enemies); this script only keeps the three
shipped levels consistent (one soldier model, one weapon, one palette rule).
"""
import json
import os
import re

# The game folder (games/shooter), two levels above this script's folder.
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CONTENT = os.path.join(ROOT, "content")

# Drawing components (MeshRenderer, Camera, DirectionalLight) join the levels once the renderer
# registers them; until then the levels carry only what the logic needs.
WITH_RENDER = os.environ.get("LEVELS_WITH_RENDER", "1") == "1"


def write(path, value):
    full = os.path.join(CONTENT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    text = json.dumps(value, indent=1)
    # Vectors and keys on one line each: [0, 1.5, 0] rather than five lines.
    text = re.sub(r"\[\s+([-0-9.e, \n]+?)\s+\]", lambda m: "[" + ", ".join(x.strip() for x in m.group(1).split(",")) + "]", text)
    with open(full, "w") as f:
        f.write(text + "\n")


# Surfaces: a generated texture (tools/texgen) and how many times it repeats per metre of a face.
SURFACES = {
    "wall": ("Textures/wall", 0.5),
    "floor": ("Textures/floor", 0.25),
    "concrete": ("Textures/concrete", 0.25),
    "crate": ("Textures/crate", 0.5),
    "sand": ("Textures/sand", 0.2),
    "metal": ("Textures/metal", 0.5),
}


def mesh(shape, color, surface=None, shadow=True):
    if not WITH_RENDER:
        return []
    fields = {"shape": shape, "color": color, "texture": ""}
    if surface:
        texture, repeats = SURFACES[surface]
        fields.update({"texture": texture, "textureScale": [repeats, repeats], "tileByMetre": True})
    if not shadow:
        fields["castShadows"] = False
    return [{"type": "MeshRenderer", "fields": fields}]


def part(name, pos, scale=None, shape=None, color=None, rot=None, children=None, components=None, tag=None, oid=None,
         surface=None, shadow=True):
    o = {"name": name}
    if oid:
        o["id"] = oid
    if tag:
        o["tag"] = tag
    o["position"] = pos
    if rot:
        o["rotation"] = rot
    if scale:
        o["scale"] = scale
    comps = list(components or [])
    if shape:
        comps = mesh(shape, color, surface, shadow) + comps
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


# --- Animator controllers -------------------------------------------------------------------

def soldier_controller():
    aim_r = {"path": "Body/ArmR", "property": "rotation", "keys": [[0, -85, 0, 0]]}
    aim_l = {"path": "Body/ArmL", "property": "rotation", "keys": [[0, -75, 25, 0]]}
    rifle_aim = {"path": "Body/Rifle", "property": "rotation", "keys": [[0, 0, 0, 0]]}

    def recoil(at):
        return {"path": "Body/Rifle", "property": "position",
                "keys": [[0, 0.18, 1.3, 0.2], [at, 0.18, 1.3, 0.2], [at + 0.05, 0.18, 1.32, 0.08], [at + 0.3, 0.18, 1.3, 0.2]]}

    return {
        "parameters": {"walk": "bool", "shoot1": "bool", "shoot2": "bool", "dead1": "trigger", "dead2": "trigger"},
        "start": "Idle",
        "clips": {
            "Idle": {"length": 2, "loop": True, "tracks": [
                {"path": "Body/Torso", "property": "scale", "keys": [[0, 0.5, 0.6, 0.3], [1, 0.52, 0.61, 0.31], [2, 0.5, 0.6, 0.3]]}]},
            "Walk": {"length": 1.2, "loop": True, "tracks": [
                {"path": "Body/LegL", "property": "rotation", "keys": [[0, 28, 0, 0], [0.6, -28, 0, 0], [1.2, 28, 0, 0]]},
                {"path": "Body/LegR", "property": "rotation", "keys": [[0, -28, 0, 0], [0.6, 28, 0, 0], [1.2, -28, 0, 0]]},
                {"path": "Body/ArmL", "property": "rotation", "keys": [[0, -22, 0, 0], [0.6, 22, 0, 0], [1.2, -22, 0, 0]]},
                {"path": "Body/ArmR", "property": "rotation", "keys": [[0, -35, 0, 0]]},
                {"path": "Body/Rifle", "property": "rotation", "keys": [[0, 35, 0, 0]]},
                {"path": "Body", "property": "position", "keys": [[0, 0, 0, 0], [0.3, 0, 0.05, 0], [0.6, 0, 0, 0], [0.9, 0, 0.05, 0], [1.2, 0, 0, 0]]}]},
            "Shoot1": {"length": 0.9, "loop": True, "events": [{"time": 0.3, "operation": "Shoot1"}],
                       "tracks": [aim_r, aim_l, rifle_aim, recoil(0.3)]},
            "Shoot2": {"length": 1.1, "loop": True, "events": [{"time": 0.45, "operation": "Shoot1"}],
                       "tracks": [aim_r, aim_l, rifle_aim, recoil(0.45),
                                  {"path": "Body", "property": "position", "keys": [[0, 0, -0.35, 0]]},
                                  {"path": "Body/LegL", "property": "rotation", "keys": [[0, -80, 0, 0]]},
                                  {"path": "Body/LegR", "property": "rotation", "keys": [[0, 35, 0, 0]]}]},
            "Dead1": {"length": 0.9, "loop": False, "tracks": [
                {"path": "Body", "property": "rotation", "keys": [[0, 0, 0, 0], [0.25, -20, 0, 0], [0.7, -86, 0, 0], [0.9, -84, 0, 0]]},
                {"path": "Body", "property": "position", "keys": [[0, 0, 0, 0], [0.7, 0, 0.15, -0.2]]},
                {"path": "Body/ArmR", "property": "rotation", "keys": [[0, -85, 0, 0], [0.6, -170, 0, 0]]},
                {"path": "Body/ArmL", "property": "rotation", "keys": [[0, -75, 0, 0], [0.6, -160, 0, 0]]}]},
            "Dead2": {"length": 1.0, "loop": False, "tracks": [
                {"path": "Body", "property": "rotation", "keys": [[0, 0, 0, 0], [0.3, 0, 0, 25], [0.8, 0, 0, 88]]},
                {"path": "Body", "property": "position", "keys": [[0, 0, -0.35, 0], [0.8, 0.3, 0.1, 0]]},
                {"path": "Body/LegL", "property": "rotation", "keys": [[0, -80, 0, 0], [0.8, -20, 0, 0]]}]},
        },
        "states": [{"name": n, "clip": n} for n in ["Idle", "Walk", "Shoot1", "Shoot2", "Dead1", "Dead2"]],
        "transitions": [
            {"from": "Any", "to": "Dead1", "when": {"dead1": True}},
            {"from": "Any", "to": "Dead2", "when": {"dead2": True}},
            {"from": "Idle", "to": "Shoot1", "when": {"shoot1": True}},
            {"from": "Idle", "to": "Shoot2", "when": {"shoot2": True}},
            {"from": "Idle", "to": "Walk", "when": {"walk": True}},
            {"from": "Walk", "to": "Shoot1", "when": {"shoot1": True}},
            {"from": "Walk", "to": "Shoot2", "when": {"shoot2": True}},
            {"from": "Shoot1", "to": "Shoot2", "when": {"shoot2": True}, "atEnd": True},
            {"from": "Shoot2", "to": "Shoot1", "when": {"shoot1": True}, "atEnd": True},
            {"from": "Shoot1", "to": "Walk", "when": {"walk": True}, "atEnd": True},
            {"from": "Shoot2", "to": "Walk", "when": {"walk": True}, "atEnd": True},
        ],
    }


def gun_controller():
    return {
        "parameters": {"shoot": "trigger"},
        "start": "Idle",
        "clips": {
            "Idle": {"length": 2, "loop": True, "tracks": [
                {"path": "Model", "property": "position", "keys": [[0, 0, 0, 0], [1, 0, 0.012, 0], [2, 0, 0, 0]]}]},
            "Fire": {"length": 0.4, "loop": False,
                     "events": [{"time": 0.02, "operation": "Shooting"}, {"time": 0.25, "operation": "Reload"}],
                     "tracks": [
                         {"path": "Model", "property": "position", "keys": [[0, 0, 0, 0], [0.05, 0, 0.01, -0.09], [0.4, 0, 0, 0]]},
                         {"path": "Model", "property": "rotation", "keys": [[0, 0, 0, 0], [0.05, -9, 0, 0], [0.4, 0, 0, 0]]}]},
        },
        "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Fire", "clip": "Fire"}],
        "transitions": [
            {"from": "Idle", "to": "Fire", "when": {"shoot": True}},
            {"from": "Fire", "to": "Idle", "atEnd": True},
        ],
    }


# --- Models ---------------------------------------------------------------------------------

def soldier(name, pos, yaw, palette, player_id="player"):
    """An enemy soldier of primitives: legs, torso, head with helmet, arms and a rifle."""
    cloth, armor, skin, gun = palette["enemy"], palette["enemyDark"], [0.86, 0.68, 0.55], [0.12, 0.12, 0.13]
    muzzle_id = name + "Muzzle"
    body = part("Body", [0, 0, 0], children=[
        part("LegL", [-0.13, 0.9, 0], children=[part("Leg", [0, -0.45, 0], [0.17, 0.9, 0.2], "box", armor)]),
        part("LegR", [0.13, 0.9, 0], children=[part("Leg", [0, -0.45, 0], [0.17, 0.9, 0.2], "box", armor)]),
        part("Torso", [0, 1.25, 0], [0.5, 0.6, 0.3], "box", cloth),
        part("Head", [0, 1.7, 0], [0.27, 0.27, 0.27], "sphere", skin),
        part("Helmet", [0, 1.8, 0], [0.33, 0.13, 0.33], "box", armor),
        part("ArmL", [-0.31, 1.5, 0], children=[part("Arm", [0, -0.25, 0], [0.12, 0.5, 0.12], "box", cloth)]),
        part("ArmR", [0.31, 1.5, 0], children=[part("Arm", [0, -0.25, 0], [0.12, 0.5, 0.12], "box", cloth)]),
        part("Rifle", [0.18, 1.3, 0.2], children=[
            part("Stock", [0, 0, 0.15], [0.08, 0.11, 0.7], "box", gun),
            part("Mag", [0, -0.1, 0.1], [0.06, 0.16, 0.08], "box", gun),
            part("Muzzle", [0, 0, 0.6], oid=muzzle_id)]),
    ])
    return part(name, pos, rot=[0, yaw, 0], tag="Prot", children=[body], components=[
        {"type": "Collider", "fields": {"shape": "capsule", "radius": 0.3, "height": 1.8, "center": [0, 0.95, 0], "body": "moved"}},
        {"type": "Animator", "fields": {"controller": "Animators/Soldier"}},
        # Killed: falls for a second, lies two, then fades out over one and is removed.
        {"type": "Prot", "fields": {"Anim": name, "Player": player_id, "Vilet": muzzle_id,
                                    "PulaPr": {"template": "EnemyBullet"}, "Eff": {"template": "MuzzleFlash"},
                                    "fallSeconds": 1.0, "lieSeconds": 2.0, "fadeSeconds": 1.0}},
    ])


def bullet_template(name, color, by_player=False):
    """A bullet drawn as a tracer: a thin bright streak along its flight (the collider stays round)."""
    pula = {"type": "Pula", "fields": {"byPlayer": True, "Puff": {"template": "ImpactPuff"}}} if by_player else \
        {"type": "Pula", "fields": {"Puff": {"template": "ImpactPuff"}}}
    return part(name, [0, 0, 0], components=[
        {"type": "Collider", "fields": {"shape": "sphere", "radius": 0.5, "isTrigger": True, "body": "moved"}}, pula],
        children=[part("Tracer", [0, 0, -0.35], [0.035, 0.035, 0.7], "box", color, shadow=False),
                  part("Head", [0, 0, 0], [0.07, 0.07, 0.07], "sphere", color, shadow=False)])


KILL_GOAL = 9  # the kills that open a level's finish


def player(pos, yaw, palette, with_rocker, goal, pace=1):
    accent, dark = palette["accent"], [0.16, 0.17, 0.2]
    camera_components = []
    if WITH_RENDER:
        camera_components.append({"type": "Camera", "fields": {
            "fieldOfView": 65, "keepWidthBelowAspect": 1.2, "near": 0.05, "far": 120, "clearColor": palette["sky"],
            "skyColor": palette["zenith"], "main": True, "fogStart": 8, "fogEnd": 55}})
    if with_rocker:
        camera_components.append({"type": "CameraRotator", "fields": {"Speed": 40, "Angle": 3}})
    weapon = part("Weapon", [0.22, 1.28, 0.35], children=[
        part("Model", [0, 0, 0], children=[
            # The player has no body to shadow, so a gun's shadow alone would float on the floor.
            part("Receiver", [0, 0, 0], [0.1, 0.13, 0.36], "box", accent, shadow=False),
            part("Barrel", [0, 0.02, 0.3], [0.05, 0.05, 0.32], "box", [0.3, 0.31, 0.33], surface="metal", shadow=False),
            part("Grip", [0, -0.11, -0.06], [0.07, 0.14, 0.08], "box", dark, shadow=False),
            part("Stripe", [0.052, 0.02, 0.02], [0.01, 0.04, 0.3], "box", accent, shadow=False),
            part("Sight", [0, 0.1, -0.08], [0.04, 0.04, 0.08], "box", accent, shadow=False),
            part("FlashPoint", [0, 0.02, 0.48], oid="playerFlash")])],
        components=[{"type": "Animator", "fields": {"controller": "Animators/Gun", "eventTarget": "player"}},
                    # Drawn as on a landscape screen whichever way the phone is held: only the model
                    # moves, so the muzzle that shots leave from is the player's own.
                    {"type": "ViewModel", "fields": {"camera": "PlayerCamera", "anchor": [0, 0.02, 0.46]}}])
    on_hit = [{"target": "PlayerCamera", "operation": "Rotate"}] if with_rocker else []
    return part("player", pos, rot=[0, yaw, 0], tag="Player", oid="player", children=[
        part("Camera", [0, 1.55, 0], oid="PlayerCamera", components=camera_components), weapon,
        part("Muzzle", [0.22, 1.3, 0.85], oid="playerMuzzle")],
        components=[
            {"type": "Collider", "fields": {"shape": "capsule", "radius": 0.35, "height": 1.7, "center": [0, 0.95, 0], "body": "blocked"}},
            {"type": "Player", "fields": {"x": 0, "y": yaw, "Anim": "Weapon", "PulaPr": {"template": "PlayerBullet"},
                                          "Vilet": "playerMuzzle", "Eff": {"template": "MuzzleFlash"}, "FlashAt": "playerFlash",
                                          "Finish": "Finish",
                                          "goal": goal, "OnHit": on_hit, "pace": pace}},
            {"type": "PlayerControls"},
            {"type": "PlayerFeedback"}])


def box(name, center, size, color, tag=None, solid=True, surface=None, shadow=True):
    comps = [{"type": "Collider", "fields": {"shape": "box", "body": "static"}}] if solid else []
    return part(name, center, size, "box", color, components=comps, tag=tag, surface=surface, shadow=shadow)


def placed(template, name, pos, yaw=None, scale=None, fields=None):
    """A copy of a template at a place: one line of the level file instead of its whole model."""
    o = {"template": template, "name": name, "position": pos}
    if yaw is not None:
        o["rotation"] = [0, yaw, 0]
    if scale:
        o["scale"] = scale
    if fields:
        o["fields"] = fields
    return o


def cover(name, center, size, color, surface=None):
    """A wall or crate that stops bullets: the Cover template, scaled, coloured and surfaced here."""
    mr = mesh("box", color, surface)
    return placed("Cover", name, center, scale=size, fields={"MeshRenderer": mr[0]["fields"]} if mr else None)


def cross_wall(name, z, door_x, width, color, surface=None, door=3.0, h=3.0, thick=0.8):
    """A wall across the arena at z with one doorway centred on door_x."""
    left_end, right_end = -width / 2, width / 2
    a0, a1 = left_end, door_x - door / 2
    b0, b1 = door_x + door / 2, right_end
    out = []
    if a1 - a0 > 0.1:
        out.append(cover(name + "W", [(a0 + a1) / 2, h / 2, z], [a1 - a0, h, thick], color, surface))
    if b1 - b0 > 0.1:
        out.append(cover(name + "E", [(b0 + b1) / 2, h / 2, z], [b1 - b0, h, thick], color, surface))
    return out


def marker(name, center, size):
    return part(name, center, size, tag="Povorot", components=[
        {"type": "Collider", "fields": {"shape": "box", "isTrigger": True, "body": "static"}}])


# --- Levels ---------------------------------------------------------------------------------

def arena(width, depth, palette):
    """Floor and four walls around x in [-width/2, width/2], z in [-depth/2, depth/2]."""
    w, d, h = width, depth, 3
    wall = palette["wall"]
    fs, ws = palette["floorSurface"], palette["wallSurface"]
    # The floor receives shadows but casts none (nothing lies under it): drawn into the shadow map
    # it would cover the whole map, the costliest part of that pass.
    objs = [box("Floor", [0, -0.5, 0], [w + 2, 1, d + 2], palette["floor"], surface=fs, shadow=False),
            cover("WallNorth", [0, h / 2, d / 2 + 0.5], [w + 2, h, 1], wall, ws),
            cover("WallSouth", [0, h / 2, -d / 2 - 0.5], [w + 2, h, 1], wall, ws),
            cover("WallEast", [w / 2 + 0.5, h / 2, 0], [1, h, d], wall, ws),
            cover("WallWest", [-w / 2 - 0.5, h / 2, 0], [1, h, d], wall, ws)]
    if WITH_RENDER:
        objs.append(part("Sun", [0, 10, 0], components=[{"type": "DirectionalLight", "fields": {
            "direction": [-0.4, -1, 0.55], "color": [1, 0.96, 0.9], "intensity": 1, "ambient": palette["ambient"]}}]))
    return objs


def lane(prefix, a, b, width=1.6):
    """Two turn markers at the ends of a straight patrol route from a to b (x, z)."""
    (ax, az), (bx, bz) = a, b
    along_x = abs(bx - ax) > abs(bz - az)
    size = [0.6, 2, width] if along_x else [width, 2, 0.6]
    return [marker(prefix + "TurnA", [ax, 1, az], size), marker(prefix + "TurnB", [bx, 1, bz], size)]


def finish(pos, palette):
    return part("Finish", pos, [1.2, 1.2, 1.2], "box", palette["finish"], tag="Finish", oid="Finish", components=[
        {"type": "Collider", "fields": {"shape": "box", "body": "static"}},
        {"type": "RotatorScript", "fields": {"Speed": 60, "RotateVector": [0, 1, 0]}}])


def route(points):
    """Where the demo player walks, in order: plain markers with no colliders."""
    return part("AutoplayRoute", [0, 0, 0], children=[part("Waypoint%d" % i, [x, 0, z]) for i, (x, z) in enumerate(points)])


def ambience(clip, volume):
    """The level's quiet sound bed (tools/audiogen makes the clips): loops while the level plays,
    fades in at its start, follows the sound setting."""
    return {"name": "Ambience", "components": [{"type": "AmbientSound", "fields": {"clip": clip, "volume": volume, "fadeIn": 3}}]}


def level(palette, walls_and_cover, lanes, enemies, start, start_yaw, finish_at, waypoints, extra=(), rocker=False, pace=1):
    objs = arena(*palette["size"], palette) + walls_and_cover
    for i, (a, b) in enumerate(lanes):
        objs += lane("Lane%d" % i, a, b)
    # The kill goal: the finish opens at nine kills; the soldiers past nine (later levels hold more)
    # are the level's pressure, not its price. The counter never reads past its goal.
    objs.append(player([start[0], 0, start[1]], start_yaw, palette, rocker, min(len(enemies), KILL_GOAL), pace))
    for i, (x, z, yaw) in enumerate(enemies):
        objs.append(placed("Soldier", "Prot%d" % (i + 1), [x, 0, z], yaw))
    objs.append(finish([finish_at[0], 0.6, finish_at[1]], palette))
    objs.append(route(waypoints))
    objs.append(ambience(*palette["ambience"]))
    objs += list(extra)
    # The in-game menu: pause, win and loss screens, the control buttons, health bar and counter,
    # and the sound player of the level's effects ("GUN", "Gun_Ammo", "Win", "Lose", "click").
    objs.append({"name": "InGameMenu", "components": [{"type": "TemplatePlacer", "fields": {"prefab": {"template": "GameMenu"}}}]})
    return {"objects": objs}


def pickup(name, pos, color):
    return part(name, pos, [0.4, 0.4, 0.4], "box", color, rot=[45, 0, 45], surface="crate",
                components=[{"type": "RotatorScript", "fields": {"Speed": 90, "RotateVector": [0, 1, 0]}}])


# Each level is a row of rooms along +z joined by doorways that alternate sides, so that a room's
# soldiers are met at its doorway, within their 7-unit reach, and never all seen from the start.
# Patrol lanes cross the rooms; crates give cover inside them. Level 1 is gentle (few soldiers a
# room, wide doorways), level 3 hard (more soldiers, lanes that cross the doorways, a mortar).

def level1():
    # A walled yard of sage-green blocks on a pale tiled floor under a clear sky.
    p = {"size": (24, 26), "floor": [0.78, 0.8, 0.72], "wall": [0.6, 0.7, 0.58], "enemy": [0.85, 0.32, 0.18],
         "enemyDark": [0.45, 0.16, 0.1], "accent": [0.2, 0.6, 0.95], "finish": [0.3, 0.95, 0.45],
         "sky": [0.7, 0.82, 0.92], "zenith": [0.3, 0.52, 0.86], "ambient": [0.42, 0.46, 0.5],
         "floorSurface": "floor", "wallSurface": "wall", "ambience": ("Ambience/yard_wind", 0.5)}
    c, w = [0.66, 0.74, 0.62], p["wall"]
    walls = (cross_wall("WallA", -4.5, 6, 24, w, "wall", door=3.5) + cross_wall("WallB", 4.5, -6, 24, w, "wall", door=3.5) +
             [cover("CrateA", [-4, 0.6, -10], [1.2, 1.2, 1.2], c, "concrete"), cover("CrateB", [2, 0.6, 0], [2, 1.2, 1], c, "concrete"),
              cover("CrateC", [5, 0.6, 8.5], [2.5, 1.2, 1], c, "concrete")])
    lanes = [((-10, -7.5), (10, -7.5)), ((-10, -1.5), (10, -1.5)), ((-10, 2), (10, 2)), ((-10, 7), (10, 7)),
             ((-10, 10.5), (10, 10.5))]
    enemies = [(-8, -7.5, 90),
               (-4, -1.5, 90), (8, -1.5, 270), (-8, 2, 90),
               (-9, 7, 90), (3, 7, 270), (-2, 10.5, 90), (7, 10.5, 270), (9, 2, 270)]
    return level(p, walls, lanes, enemies, (0, -11.5), 30, (0, 11.5),
                 [(0, -10.5), (6, -7), (6, -3), (6, -1), (-3, 1.5), (-6, 3), (-6, 6), (-2, 8.5), (0, 10.5)],
                 extra=[pickup("SpinningAmmo", [2, 0.6, -10], [0.95, 0.8, 0.2])], pace=2)


def level2():
    # A long yard of blue-grey metal walls on concrete, stacked crates, an overcast dusk.
    p = {"size": (20, 34), "floor": [0.7, 0.7, 0.74], "wall": [0.52, 0.56, 0.7], "enemy": [0.9, 0.45, 0.12],
         "enemyDark": [0.5, 0.22, 0.08], "accent": [0.25, 0.85, 0.75], "finish": [0.4, 1.0, 0.5],
         "sky": [0.66, 0.68, 0.76], "zenith": [0.34, 0.38, 0.56], "ambient": [0.36, 0.37, 0.44],
         "floorSurface": "concrete", "wallSurface": "metal", "ambience": ("Ambience/depot_hum", 0.5)}
    crate, w = [0.86, 0.7, 0.5], p["wall"]
    walls = (cross_wall("WallA", -9, -5, 20, w, "metal") + cross_wall("WallB", -1, 5, 20, w, "metal") + cross_wall("WallC", 7, -5, 20, w, "metal"))
    for i, (x, z) in enumerate([(-6.5, -12), (6.5, -5), (-6.5, 3), (6.5, 11)]):
        walls.append(cover("Crates%d" % i, [x, 0.75, z], [2.5, 1.5, 1.5], crate, "crate"))
    lanes = [((-8, -12.5), (8, -12.5)), ((-8, -6.5), (8, -6.5)), ((-8, -3), (8, -3)), ((-8, 1.5), (8, 1.5)),
             ((-8, 4.5), (8, 4.5)), ((-8, 9.5), (8, 9.5)), ((-8, 14.5), (8, 14.5))]
    enemies = [(-7, -12.5, 90),
               (-6, -6.5, 90), (6, -3, 270),
               (-7, 1.5, 90), (3, 4.5, 270), (7, 1.5, 270),
               (-6, 9.5, 90), (6, 9.5, 270), (-2, 14.5, 90), (5, 14.5, 270)]
    return level(p, walls, lanes, enemies, (0, -15.5), -30, (0, 15.5),
                 [(0, -14.5), (-5, -11), (-5, -8), (-3, -5), (5, -3), (5, 0), (2, 3), (-5, 5.5), (-5, 9), (-2, 12), (0, 14.5)],
                 rocker=True, pace=2)


def level3():
    # A desert fort: sandstone blocks and concrete bunkers on sand under a warm, hazy sky.
    p = {"size": (28, 34), "floor": [0.9, 0.8, 0.62], "wall": [0.78, 0.62, 0.48], "enemy": [0.82, 0.2, 0.22],
         "enemyDark": [0.42, 0.08, 0.1], "accent": [0.35, 0.55, 1.0], "finish": [0.35, 1.0, 0.6],
         "sky": [0.92, 0.8, 0.66], "zenith": [0.45, 0.58, 0.8], "ambient": [0.44, 0.39, 0.35],
         "floorSurface": "sand", "wallSurface": "wall", "ambience": ("Ambience/desert_wind", 0.5)}
    c, w = [0.8, 0.7, 0.58], p["wall"]
    walls = (cross_wall("WallA", -9, 7, 28, w, "wall") + cross_wall("WallB", -1, -7, 28, w, "wall") + cross_wall("WallC", 7, 5, 28, w, "wall") +
             [cover("BunkerWest", [-8, 0.75, -4.5], [3, 1.5, 2], c, "concrete"), cover("BunkerEast", [8, 0.75, 3], [3, 1.5, 2], c, "concrete")])
    lanes = [((-12, -12), (12, -12)), ((-12, -6.5), (12, -6.5)), ((-12, -3), (12, -3)), ((-12, 1.5), (12, 1.5)),
             ((-12, 5), (12, 5)), ((-12, 9.5), (12, 9.5)), ((-12, 14), (12, 14))]
    enemies = [(-9, -12, 90), (11, -12, 270),
               (-2, -6.5, 90), (10, -3, 270),
               (-9, 1.5, 90), (2, 5, 270), (10, 1.5, 270), (-4, 5, 90),
               (-10, 9.5, 90), (4, 9.5, 270), (-4, 14, 90), (8, 14, 270)]
    # A mortar in the west corner shows where its shell would land on a pad that slides to and fro,
    # while the player is in its reach.
    arc = [part("TargetPad", [-9, 0.05, -5], [1.2, 0.1, 1.2], "box", [1, 0.85, 0.3], oid="TargetPad", components=[
               {"type": "Patrol", "fields": {"points": [[-9, 0.05, -5], [-5, 0.05, -3]], "speed": 1.0, "pause": 0.5,
                                             "logArrivals": False}}]),
           part("Mortar", [-12.5, 0.4, -7.5], [0.8, 0.8, 0.8], "cylinder", [0.3, 0.32, 0.3], surface="metal", components=[
               {"type": "SplineMove", "fields": {"target": "TargetPad", "SpheresCount": 20, "displayPreview": True,
                                                 "sphereTemplate": {"template": "ArcMarker"}}},
               {"type": "MortarWarning", "fields": {"range": 9}}])]
    return level(p, walls, lanes, enemies, (0, -15.5), 40, (0, 15.5),
                 [(0, -14.5), (7, -11.5), (7, -8), (3, -4.5), (-7, -2.5), (-7, 0), (-2, 3), (5, 5.5), (5, 9), (0, 12.5), (0, 14.5)],
                 extra=arc, pace=2)


def main():
    write("Resources/Animators/Soldier.json", soldier_controller())
    write("Resources/Animators/Gun.json", gun_controller())
    write("templates/EnemyBullet.json", bullet_template("EnemyBullet", [1.0, 0.55, 0.1]))
    write("templates/PlayerBullet.json", bullet_template("PlayerBullet", [0.4, 0.85, 1.0], by_player=True))
    # Where a bullet strikes a wall: a small grey puff for a moment.
    write("templates/ImpactPuff.json", part("ImpactPuff", [0, 0, 0], [0.22, 0.22, 0.22], "sphere", [0.75, 0.72, 0.66],
                                            shadow=False, components=[{"type": "LifetimeDestroyer", "fields": {"LifeTime": 0.12}}]))
    # A flash lasts a few frames (the shooter also removes it after a second, whichever is first).
    write("templates/MuzzleFlash.json", part("MuzzleFlash", [0, 0, 0], [0.2, 0.2, 0.2], "sphere", [1.0, 0.85, 0.35],
                                             shadow=False, components=[{"type": "LifetimeDestroyer", "fields": {"LifeTime": 0.05}}]))
    write("templates/ArcMarker.json", part("ArcMarker", [0, 0, 0], [0.15, 0.15, 0.15], "sphere", [1.0, 0.95, 0.5], shadow=False))
    template_palette = {"enemy": [0.85, 0.32, 0.18], "enemyDark": [0.45, 0.16, 0.1]}
    write("templates/Soldier.json", soldier("Soldier", [0, 0, 0], 0, template_palette, player_id=None))
    write("templates/Cover.json", box("Cover", [0, 0, 0], [1, 1, 1], [0.5, 0.5, 0.5], "Loca"))
    write("scenes/level1.json", level1())
    write("scenes/level2.json", level2())
    write("scenes/level3.json", level3())


if __name__ == "__main__":
    main()
