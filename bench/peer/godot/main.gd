# Builds one workload, lets it run `warmup` frames, then times `frames` frames of the engine's
# own main loop and prints "RESULT <microseconds per frame> <node count>" and "OBJECTS <objects
# built from the scene file>", then quits.
#   godot3-server --path bench/peer/godot --fixed-fps 60 -- workload=mover n=1000
#   godot3-server --path bench/peer/godot --fixed-fps 60 -- workload=level file=content/scenes/level1.json
#   godot3-server --path bench/peer/godot --fixed-fps 60 -- workload=game file=content/scenes/level1.json \
#       content=content music=content/Resources/Music/Game/game_pulse.ogg
# "game" is the level as the player meets it: the level workload plus the soldiers' and the gun's
# animations (AnimationPlayer with the same clips, method tracks for their events: the soldiers
# shoot bullets and show a muzzle flash), the in-game HUD's labels, buttons and bars (Controls
# built from the same UI tree) and the music (an Ogg Vorbis track streamed by an
# AudioStreamPlayer). With the menu's scene file it is the menu: its UI and its music.
# Templates placed in the scene file (walls, soldiers) and copied by a template placer (the in-game
# menu) are read from content/templates (content= defaults to the scene file's folder's parent).
extends Node

var warmup = 120
var frames = 600
var counted = 0
var start_us = 0
var content = ""
var animated = false
# The objects built from the scene file, placed templates' copies included (not the collision
# shapes, meshes or animation players each maps to), for comparing with our object count.
var objects = 0
var templates = {}

func _ready():
	var args = {}
	for a in OS.get_cmdline_args():
		var kv = a.split("=", true, 1)
		if kv.size() == 2:
			args[kv[0].lstrip("-")] = kv[1]
	warmup = int(args.get("warmup", "120"))
	frames = int(args.get("frames", "600"))
	content = args.get("content", "")
	var workload = args.get("workload", "mover")
	if workload == "mover":
		build_movers(int(args.get("n", "1000")))
	elif workload == "level":
		build_level(args.get("file", ""))
	elif workload == "game":
		animated = true
		build_level(args.get("file", ""))
		if args.has("music"):
			play_music(args["music"])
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
	if content == "":
		content = path.get_base_dir().get_base_dir()  # content/scenes/x.json -> content
	for o in parsed.result["objects"]:
		add_child(make_node(o))

func read_json(path):
	var f = File.new()
	if f.open(path, File.READ) != OK:
		printerr("cannot read ", path)
		get_tree().quit(2)
		return null
	var parsed = JSON.parse(f.get_as_text())
	f.close()
	return parsed.result

func play_music(path):
	var f = File.new()
	if f.open(path, File.READ) != OK:
		printerr("cannot read ", path)
		get_tree().quit(2)
		return
	var stream = AudioStreamOGGVorbis.new()
	stream.data = f.get_buffer(f.get_len())
	stream.loop = true
	f.close()
	var player = AudioStreamPlayer.new()
	player.stream = stream
	add_child(player)
	player.play()

# An AnimationPlayer with the clips of one of our animator controllers: a value track per
# property track (Euler degrees, positions and scales, interpolated linearly), a method track for
# the clip's events; it starts with the controller's first state.
func make_animation_player(controller_name):
	var c = read_json(content + "/Resources/" + controller_name + ".json")
	var player = AnimationPlayer.new()
	player.name = "AnimationPlayer"
	var properties = {"rotation": "rotation_degrees", "position": "translation", "scale": "scale"}
	for clip_name in c["clips"]:
		var clip = c["clips"][clip_name]
		var a = Animation.new()
		a.length = clip["length"]
		a.loop = clip.get("loop", false)
		for t in clip["tracks"]:
			var i = a.add_track(Animation.TYPE_VALUE)
			a.track_set_path(i, t["path"] + ":" + properties[t["property"]])
			a.value_track_set_update_mode(i, Animation.UPDATE_CONTINUOUS)
			for k in t["keys"]:
				a.track_insert_key(i, k[0], Vector3(k[1], k[2], k[3]))
		if clip.has("events"):
			var m = a.add_track(Animation.TYPE_METHOD)
			a.track_set_path(m, ".")
			for e in clip["events"]:
				a.track_insert_key(m, e["time"], {"method": e["operation"], "args": []})
		player.add_animation(clip_name, a)
	player.autoplay = c["start"]
	return player

# The HUD and menus: a Control per object of our UI tree, placed by the same anchors and offsets
# (our y axis points up, Godot's down), shown or hidden as in the file.
func make_control(o):
	var kinds = {}
	var fields = {}
	for c in o.get("components", []):
		kinds[c["type"]] = true
		if c.has("fields"):
			for k in c["fields"]:
				fields[k] = c["fields"][k]
	var node
	if kinds.has("UIButton"):
		node = Button.new()
	elif kinds.has("LocalizedLabel") or kinds.has("UILabel"):
		node = Label.new()
		node.text = fields.get("text", "")
		node.align = Label.ALIGN_CENTER if fields.get("alignment", "") == "Center" else Label.ALIGN_LEFT
	elif kinds.has("UISlider"):
		node = ProgressBar.new()
		node.value = 100 * fields.get("value", 1.0)
	elif kinds.has("UISprite") or kinds.has("UITexture"):
		node = ColorRect.new()
		var col = fields.get("color", [1, 1, 1, 1])
		node.color = Color(col[0], col[1], col[2], col[3] if col.size() > 3 else 1.0)
	else:
		node = Control.new()
	objects += 1
	node.name = o.get("name", "Control")
	node.visible = o.get("active", true)
	var left = fields.get("left", [0, 0])
	var right = fields.get("right", [1, 0])
	var bottom = fields.get("bottom", [0, 0])
	var top = fields.get("top", [1, 0])
	node.anchor_left = left[0]
	node.margin_left = left[1]
	node.anchor_right = right[0]
	node.margin_right = right[1]
	node.anchor_top = 1.0 - top[0]
	node.margin_top = -top[1]
	node.anchor_bottom = 1.0 - bottom[0]
	node.margin_bottom = -bottom[1]
	for child in o.get("children", []):
		node.add_child(make_control(child))
	return node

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

# A template's JSON, read once.
func template_json(name):
	if not templates.has(name):
		templates[name] = read_json(content + "/templates/" + name + ".json")
	return templates[name]

# A placed template ({"template": "Soldier", "name": "Prot1", "position": [...], "fields":
# {"Prot": {...}}}) as the object it stands for, as our loader builds it: the template's tree with
# the placement's name, id, tag, active, position, rotation and scale over its root's, and the
# placement's "fields" set over the root's first component of each type, field by field.
# Placements inside the template's children are expanded when make_node meets them.
func expand_placement(placement):
	var o = template_json(placement["template"]).duplicate(true)
	for k in ["name", "id", "tag", "active", "position", "rotation", "scale"]:
		if placement.has(k):
			o[k] = placement[k]
	if placement.has("fields"):
		var components = o.get("components", [])
		for type in placement["fields"]:
			for c in components:
				if c["type"] == type:
					if not c.has("fields"):
						c["fields"] = {}
					for f in placement["fields"][type]:
						c["fields"][f] = placement["fields"][type][f]
					break
	return o

# One object of the scene file: a body when it has a collider (static, kinematic, or an area for
# a trigger), else a plain Spatial; a mesh instance per renderer; its children below it.
func make_node(o):
	if o.has("template"):
		o = expand_placement(o)
	objects += 1
	var collider = null
	var moves = ""
	var spin = null
	var meshes = []
	var animators = []
	var ui = false
	var placed = ""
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
		elif t == "Animator" and animated:
			animators.append(fields)
		elif t == "UIRoot" and animated:
			ui = true
		elif t == "TemplatePlacer" and animated:
			placed = fields.get("prefab", {}).get("template", "")
	if ui:
		var layer = CanvasLayer.new()
		layer.name = o.get("name", "UI")
		for child in o.get("children", []):
			layer.add_child(make_control(child))
		return layer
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
	for a in animators:
		node.add_child(make_animation_player(a["controller"]))
	if placed != "":
		node.add_child(make_node(template_json(placed).duplicate(true)))
	if moves == "enemy" and animated:
		node.animated = true
	return node

var kill_counter = null
var health_bar = null

func _process(_delta):
	# The HUD's figures, set every frame as our in-game menu does.
	if animated and counted == 0:
		kill_counter = find_node("KillCounter", true, false)
		health_bar = find_node("HealthBar", true, false)
	if kill_counter != null:
		kill_counter.text = str(0)
	if health_bar != null:
		health_bar.value = 100
	counted += 1
	if counted == warmup:
		start_us = OS.get_ticks_usec()
	elif counted == warmup + frames:
		var per_frame = float(OS.get_ticks_usec() - start_us) / frames
		print("RESULT ", per_frame, " ", get_tree().get_node_count())
		print("OBJECTS ", objects)
		if animated:
			print("PLAYING ", playing_animations(self), " MUSIC ", music_playing())
		get_tree().quit()

# What the game workload is doing when it ends, for the record: animation players that play, and
# whether the music streams.
func playing_animations(node):
	var n = 0
	if node is AnimationPlayer and node.is_playing():
		n += 1
	for child in node.get_children():
		n += playing_animations(child)
	return n

func music_playing():
	for child in get_children():
		if child is AudioStreamPlayer:
			return child.playing
	return false
