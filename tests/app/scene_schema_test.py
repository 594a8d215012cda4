#!/usr/bin/python3
"""The scene schema (game --scene-schema) against a real JSON Schema validator (python3-jsonschema):
every shipped scene and template of a game is valid, every component and field carries a
description, and broken files are refused with a message that names the component and the field
at fault. Cases on a game's own component types run when the game has them (the shooter's Patrol).

    scene_schema_test.py GAME CONTENT_DIR
"""
import glob
import json
import os
import subprocess
import sys
import unittest

import jsonschema

GAME, CONTENT = sys.argv[1], sys.argv[2]


def load_schema():
    out = subprocess.run([GAME, "--scene-schema"], check=True, capture_output=True, text=True).stdout
    return json.loads(out)


SCHEMA = load_schema()
VALIDATOR = jsonschema.Draft202012Validator(SCHEMA)


def message(document):
    """The validator's best error as an editor shows it: the title of the schema at fault (the
    component and field), the place in the file and what is wrong; None when the file is valid."""
    error = jsonschema.exceptions.best_match(VALIDATOR.iter_errors(document))
    if error is None:
        return None
    title = error.schema.get("title", "") if isinstance(error.schema, dict) else ""
    place = "/".join(str(p) for p in error.absolute_path)
    return f"{title}: {place}: {error.message}"


def scene(component):
    return {"objects": [{"name": "Crate", "components": [component]}]}


class ShippedContent(unittest.TestCase):
    def test_the_schema_is_a_valid_draft_2020_12_schema(self):
        jsonschema.Draft202012Validator.check_schema(SCHEMA)

    def test_every_shipped_scene_and_template_is_valid(self):
        files = sorted(glob.glob(os.path.join(CONTENT, "scenes", "*.json")) + glob.glob(os.path.join(CONTENT, "templates", "*.json")))
        self.assertTrue(any("/templates/" in f for f in files), "the shipped templates are checked too")
        for path in files:
            with self.subTest(file=os.path.relpath(path, CONTENT)):
                with open(path, encoding="utf-8") as f:
                    self.assertIsNone(message(json.load(f)))

    def test_an_editor_setting_at_the_top_of_a_file_is_allowed(self):
        self.assertIsNone(message({"$schema": "../scene.schema.json", "objects": []}))
        self.assertIsNone(message({"$schema": "../scene.schema.json", "name": "Marker"}))

    def test_every_component_and_field_is_described(self):
        defs = SCHEMA["$defs"]
        types = defs["component"]["properties"]["type"]["enum"]
        self.assertIn("MeshRenderer", types)
        for name in types:
            fields = defs["fields " + name]
            with self.subTest(component=name):
                self.assertTrue(fields.get("description"), name)
                for field, shape in fields["properties"].items():
                    self.assertTrue(shape.get("description"), f"{name}.{field}")


# name, document, what the message must contain
BROKEN = [
    ("a misspelt shape", scene({"type": "MeshRenderer", "fields": {"shape": "capsul"}}),
     ["MeshRenderer.shape", "components/0/fields/shape", "'capsul' is not one of ['box', 'sphere', 'capsule'"]),
    ("a body kind that does not exist", scene({"type": "Collider", "fields": {"body": "rigid"}}),
     ["Collider.body", "'rigid' is not one of ['static', 'moved', 'blocked']"]),
    ("texts in a list of points", scene({"type": "Patrol", "fields": {"points": [["a", "b", "c"]]}}),
     ["Patrol.points item", "fields/points/0/0", "'a' is not of type 'number'"]),
    ("a point of two numbers", scene({"type": "Patrol", "fields": {"points": [[1, 2]]}}),
     ["Patrol.points item", "fields/points/0", "is too short"]),
    ("an anchor of one number", scene({"type": "UIWidget", "fields": {"left": [0.5]}}),
     ["UIWidget.left", "fields/left", "is too short"]),
    ("an anchor with a fractional offset", scene({"type": "UISprite", "fields": {"top": [1, 0.5]}}),
     ["UISprite.top", "fields/top/1", "0.5 is not of type 'integer'"]),
    ("a misspelt field", scene({"type": "Spinner", "fields": {"degreesPerSecnd": [0, 90, 0]}}),
     ["Spinner fields", "'degreesPerSecnd' was unexpected"]),
    ("a misspelt component type", scene({"type": "Rigid"}),
     ["component type", "components/0/type", "'Rigid' is not one of"]),
    ("a colour of five numbers", scene({"type": "Camera", "fields": {"clearColor": [1, 1, 1, 1, 1]}}),
     ["Camera.clearColor", "is too long"]),
    ("a button binding without its operation", {"name": "Button", "components": [{"type": "UIButton", "fields": {"onClick": [{"target": "x"}]}}]},
     ["UIButton.onClick item", "'operation' is a required property"]),
    ("a text where a number goes in a template", {"name": "Bullet", "components": [{"type": "LifetimeDestroyer", "fields": {"LifeTime": "2"}}]},
     ["LifetimeDestroyer.LifeTime", "'2' is not of type 'number'"]),
    ("an object without a name", {"objects": [{"position": [0, 0, 0]}]},
     ["objects/0", "'name' is a required property"]),
]


TYPES = set(SCHEMA["$defs"]["component"]["properties"]["type"]["enum"])


def types_in(document):
    """The component types a scene or template names."""
    found = set()
    def walk(o):
        for c in o.get("components", []):
            found.add(c.get("type"))
        for child in o.get("children", []) + o.get("objects", []):
            walk(child)
    walk(document)
    return found


class BrokenFiles(unittest.TestCase):
    def test_each_is_refused_naming_the_component_and_the_field(self):
        ran = 0
        for name, document, parts in BROKEN:
            if not types_in(document) - {"Rigid"} <= TYPES:
                continue  # a case on another game's component type
            ran += 1
            with self.subTest(case=name):
                text = message(document)
                self.assertIsNotNone(text, "accepted")
                for part in parts:
                    self.assertIn(part, text)
        self.assertGreaterEqual(ran, 8, "the cases on the template's own types always run")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
