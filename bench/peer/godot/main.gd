# Builds one workload, lets it run `warmup` frames, then times `frames` frames of the engine's
# own main loop and prints "RESULT <microseconds per frame> <node count>", then quits.
#   godot3-server --path bench/peer/godot --fixed-fps 60 -- workload=mover n=1000
#   godot3-server --path bench/peer/godot --fixed-fps 60 -- workload=level file=/tmp/level1.json
extends Node

var warmup = 120
var frames = 600
var counted = 0
var start_us = 0

func _ready():
	var args = {}
	for a in OS.get_cmdline_args():
		var kv = a.split("=", true, 1)
		if kv.size() == 2:
			args[kv[0].lstrip("-")] = kv[1]
	warmup = int(args.get("warmup", "120"))
	frames = int(args.get("frames", "600"))
	var workload = args.get("workload", "mover")
	if workload == "mover":
		build_movers(int(args.get("n", "1000")))
	elif workload == "level":
		build_level(args.get("file", ""))
	else:
		printerr("unknown workload ", workload)
		get_tree().quit(2)

func build_movers(n):
	var script = load("res://mover.gd")
	for i in range(n):
		var node = Spatial.new()
		node.set_script(script)
		node.translation = Vector3(i % 100, 0, i / 100)
		node.velocity = Vector3(0.001 * (i % 7), 0, 1)
		add_child(node)

func build_level(path):
	var f = File.new()
	if f.open(path, File.READ) != OK:
		printerr("cannot read ", path)
		get_tree().quit(2)
		return
	var parsed = JSON.parse(f.get_as_text())
	f.close()
	if parsed.error != OK:
		printerr(path, ": ", parsed.error_string)
		get_tree().quit(2)
		return
	for o in parsed.result["objects"]:
		add_child(make_node(o))

func make_shape(c, scale):
	var shape
	if c.get("shape", "box") == "box":
		shape = BoxShape.new()
		var size = c.get("size", [1, 1, 1])
		shape.extents = Vector3(size[0], size[1], size[2]) * 0.5
	elif c["shape"] == "sphere":
		shape = SphereShape.new()
		shape.radius = c.get("radius", 0.5)
	else:
		shape = CapsuleShape.new()
		shape.radius = c.get("radius", 0.5)
		shape.height = max(0.01, c.get("height", 2.0) - 2.0 * shape.radius)
	var cs = CollisionShape.new()
	cs.shape = shape
	var center = c.get("center", [0, 0, 0])
	cs.translation = Vector3(center[0], center[1], center[2])
	return cs

# One object of the scene file: a body when it has a collider (static, kinematic, or an area for
# a trigger), else a plain Spatial; a mesh instance per renderer; its children below it.
func make_node(o):
	var collider = null
	var moves = ""
	var spin = null
	var meshes = []
	for c in o.get("components", []):
		var t = c["type"]
		var fields = c.get("fields", {})
		if t == "Collider":
			collider = fields
		elif t == "Prot":
			moves = "enemy"
		elif t == "RotatorScript":
			spin = fields
		elif t == "MeshRenderer":
			meshes.append(fields)
	var node
	if collider != null and collider.get("isTrigger", false):
		node = Area.new()
		node.set_script(load("res://marker.gd"))
	elif collider != null and collider.get("body", "static") == "static":
		node = StaticBody.new()
	elif collider != null:
		node = KinematicBody.new()
		if moves == "enemy":
			node.set_script(load("res://enemy.gd"))
	else:
		node = Spatial.new()
	if spin != null:
		if collider == null:
			node.set_script(load("res://spinner.gd"))
			var v = spin.get("RotateVector", [0, 1, 0])
			node.axis = Vector3(v[0], v[1], v[2])
			node.speed = spin.get("Speed", 60.0)
	node.name = o.get("name", "Object")
	var p = o.get("position", [0, 0, 0])
	var r = o.get("rotation", [0, 0, 0])
	var s = o.get("scale", [1, 1, 1])
	node.translation = Vector3(p[0], p[1], p[2])
	node.rotation_degrees = Vector3(r[0], r[1], r[2])
	node.scale = Vector3(s[0], s[1], s[2])
	if collider != null:
		node.add_child(make_shape(collider, node.scale))
	for m in meshes:
		var mi = MeshInstance.new()
		var shape = m.get("shape", "box")
		if shape == "sphere":
			mi.mesh = SphereMesh.new()
		elif shape == "capsule":
			mi.mesh = CapsuleMesh.new()
		elif shape == "cylinder":
			mi.mesh = CylinderMesh.new()
		elif shape == "plane" or shape == "quad":
			mi.mesh = PlaneMesh.new()
		else:
			mi.mesh = CubeMesh.new()
		node.add_child(mi)
	for child in o.get("children", []):
		node.add_child(make_node(child))
	return node

func _process(_delta):
	counted += 1
	if counted == warmup:
		start_us = OS.get_ticks_usec()
	elif counted == warmup + frames:
		var per_frame = float(OS.get_ticks_usec() - start_us) / frames
		print("RESULT ", per_frame, " ", get_tree().get_node_count())
		get_tree().quit()
