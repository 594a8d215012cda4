#!/usr/bin/env python3
"""Writes the Coin Run levels (content/scenes/run1.json, run2.json) from the plans below.

A level is a straight track of three lanes along +Z: rows of coins to collect, crates and
barriers to dodge, and a finish gate at the end. The runner needs `goal` coins at the gate.
Each plan is a list of sections; every obstacle row leaves at least one lane free, and rows are
far enough apart for a lane change at the level's top speed. Run it again after changing a plan:

    python3 games/runner/tools/make_levels.py
"""
import json
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.join(HERE, "..", "content", "scenes")
LANE_WIDTH = 1.6
LANES = 3

PLANS = {
    "run1": {
        "seed": 11, "length": 170, "speed": 7, "speedGain": 0.05, "maxSpeed": 9.5, "goal": 25,
        "palette": {"ground": [0.36, 0.62, 0.34], "track": [0.86, 0.74, 0.52], "rail": [0.93, 0.93, 0.9],
                    "crate": [0.78, 0.42, 0.18], "barrier": [0.9, 0.25, 0.22], "sky": [0.55, 0.78, 0.95],
                    "scenery": [0.25, 0.5, 0.3]},
        "obstacle_every": 16, "double_chance": 0.15,
    },
    "run2": {
        "seed": 23, "length": 240, "speed": 8.5, "speedGain": 0.07, "maxSpeed": 12.5, "goal": 50,
        "palette": {"ground": [0.78, 0.62, 0.38], "track": [0.55, 0.52, 0.5], "rail": [0.98, 0.8, 0.25],
                    "crate": [0.35, 0.38, 0.45], "barrier": [0.95, 0.45, 0.12], "sky": [0.98, 0.7, 0.5],
                    "scenery": [0.62, 0.42, 0.28]},
        "obstacle_every": 12, "double_chance": 0.4,
    },
}


def lane_x(lane):
    return round((lane - (LANES - 1) / 2) * LANE_WIDTH, 3)


def box(name, position, scale, color, tag=None, solid=False, trigger=False, rotation=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    o["position"] = position
    if rotation:
        o["rotation"] = rotation
    o["scale"] = scale
    comps = [{"type": "MeshRenderer", "fields": {"shape": "box", "color": color}}]
    if solid or trigger:
        fields = {"shape": "box", "body": "static"}
        if trigger:
            fields["isTrigger"] = True
        comps.append({"type": "Collider", "fields": fields})
    o["components"] = comps
    return o


def placed(name, template, position):
    return {"name": name, "position": position,
            "components": [{"type": "TemplatePlacer", "fields": {"prefab": {"template": template}}}]}


def runner(plan):
    return {
        "name": "runner", "id": "runner", "tag": "Player", "position": [0, 0, 0],
        "components": [
            {"type": "Collider", "fields": {"shape": "capsule", "radius": 0.35, "height": 1.6,
                                            "center": [0, 0.8, 0], "body": "moved"}},
            {"type": "Runner", "fields": {"speed": plan["speed"], "speedGain": plan["speedGain"],
                                          "maxSpeed": plan["maxSpeed"], "laneWidth": LANE_WIDTH, "lanes": LANES,
                                          "coinGoal": plan["goal"], "Finish": "Finish", "FinishLit": "FinishLit",
                                          "Model": "RunnerModel"}}],
        "children": [
            {"name": "RunnerModel", "components": [], "children": [
                {"name": "Torso", "position": [0, 0.95, 0], "scale": [0.5, 0.62, 0.32],
                 "components": [{"type": "MeshRenderer", "fields": {"shape": "capsule", "color": [0.15, 0.45, 0.95]}}]},
                {"name": "Head", "position": [0, 1.5, 0], "scale": [0.34, 0.34, 0.34],
                 "components": [{"type": "MeshRenderer", "fields": {"shape": "sphere", "color": [0.98, 0.8, 0.62]}}]},
                {"name": "Cap", "position": [0, 1.64, 0.04], "scale": [0.36, 0.12, 0.4],
                 "components": [{"type": "MeshRenderer", "fields": {"shape": "box", "color": [0.98, 0.78, 0.2]}}]},
                {"name": "LegL", "position": [-0.13, 0.35, 0], "scale": [0.16, 0.7, 0.18],
                 "components": [{"type": "MeshRenderer", "fields": {"shape": "box", "color": [0.12, 0.14, 0.22]}}]},
                {"name": "LegR", "position": [0.13, 0.35, 0], "scale": [0.16, 0.7, 0.18],
                 "components": [{"type": "MeshRenderer", "fields": {"shape": "box", "color": [0.12, 0.14, 0.22]}}]}]},
            {"name": "Camera", "position": [0, 3.1, -5.2], "rotation": [16, 0, 0],
             "components": [{"type": "Camera", "fields": {"fieldOfView": 62, "near": 0.1, "far": 140,
                                                          "clearColor": plan["palette"]["sky"], "main": True,
                                                          "fogStart": 40, "fogEnd": 110}}]}],
    }


def level(name, plan):
    rnd = random.Random(plan["seed"])
    pal = plan["palette"]
    length = plan["length"]
    width = LANES * LANE_WIDTH + 0.6
    objects = [
        {"name": "Sun", "position": [0, 10, 0], "components": [
            {"type": "DirectionalLight", "fields": {"direction": [-0.35, -1, 0.45], "color": [1, 0.97, 0.9],
                                                    "intensity": 1, "ambient": [0.42, 0.44, 0.5]}}]},
        box("Ground", [0, -0.6, length / 2], [80, 1, length + 80], pal["ground"]),
        box("Track", [0, -0.5, length / 2], [width, 1, length + 20], pal["track"], solid=True),
        box("RailLeft", [-width / 2 - 0.1, 0.15, length / 2], [0.2, 0.3, length + 20], pal["rail"]),
        box("RailRight", [width / 2 + 0.1, 0.15, length / 2], [0.2, 0.3, length + 20], pal["rail"]),
    ]
    # Lane markings, and scenery on both sides so that speed reads.
    for i, z in enumerate(range(4, length + 8, 8)):
        for side, x in (("L", -LANE_WIDTH / 2), ("R", LANE_WIDTH / 2)):
            objects.append(box(f"Mark{side}{i}", [x, 0.01, z], [0.08, 0.02, 2.5], [1, 1, 1]))
    for i, z in enumerate(range(0, length + 30, 10)):
        for side, x in (("L", -width / 2 - 3 - rnd.random() * 4), ("R", width / 2 + 3 + rnd.random() * 4)):
            h = round(1.5 + rnd.random() * 3, 2)
            objects.append(box(f"Block{side}{i}", [round(x, 2), h / 2 - 0.1, z + rnd.randint(-3, 3)],
                               [1.6, h, 1.6], pal["scenery"]))

    coins = 0
    obstacles = 0
    z = 14.0
    free_lane = LANES // 2
    while z < length - 12:
        # A row of obstacles: one or two lanes blocked, one kept free.
        blocked = [l for l in range(LANES) if l != free_lane]
        rnd.shuffle(blocked)
        count = 2 if rnd.random() < plan["double_chance"] else 1
        for lane in blocked[:count]:
            if rnd.random() < 0.5:
                objects.append(placed(f"Crate{obstacles}", "Crate", [lane_x(lane), 0, round(z, 2)]))
            else:
                objects.append(placed(f"Barrier{obstacles}", "Barrier", [lane_x(lane), 0, round(z, 2)]))
            obstacles += 1
        # Coins lead into the free lane before the row and along it after.
        for k in range(5):
            cz = round(z - 5 + k * 2.2, 2)
            objects.append(placed(f"Coin{coins}", "Coin", [lane_x(free_lane), 0.8, cz]))
            coins += 1
        z += plan["obstacle_every"] * (0.8 + rnd.random() * 0.4)
        # The next free lane is at most one lane away, so every row can be passed.
        free_lane = max(0, min(LANES - 1, free_lane + rnd.choice((-1, 0, 1))))
    if coins < plan["goal"]:
        raise SystemExit(f"{name}: {coins} coins cannot meet the goal {plan['goal']}")

    gate_z = length
    objects += [
        box("Finish", [0, 1.5, gate_z], [width, 3, 1], [1, 1, 1, 0.15], tag="Finish", trigger=True),
        box("GateLeft", [-width / 2 - 0.3, 1.6, gate_z], [0.4, 3.2, 0.4], [0.95, 0.95, 0.95]),
        box("GateRight", [width / 2 + 0.3, 1.6, gate_z], [0.4, 3.2, 0.4], [0.95, 0.95, 0.95]),
        box("GateTop", [0, 3.3, gate_z], [width + 1, 0.4, 0.4], [0.95, 0.95, 0.95]),
        dict(box("FinishLit", [0, 3.3, gate_z - 0.05], [width + 1.1, 0.5, 0.45], [0.3, 1, 0.45]), active=True),
        runner(plan),
        {"name": "InGameMenu", "components": [{"type": "TemplatePlacer", "fields": {"prefab": {"template": "GameMenu"}}}]},
    ]
    return {"objects": objects}, coins, obstacles


def main():
    for name, plan in PLANS.items():
        scene, coins, obstacles = level(name, plan)
        path = os.path.join(SCENES, name + ".json")
        with open(path, "w", encoding="utf-8") as out:
            json.dump(scene, out, indent=1)
            out.write("\n")
        print(f"{path}: {coins} coins (goal {plan['goal']}), {obstacles} obstacles, length {plan['length']}")


if __name__ == "__main__":
    main()
