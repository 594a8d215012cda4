# A patrolling soldier: walks ahead at 0.3 units a second and turns about at a marker, over 100
# frames, as our enemies do. Its body is kinematic, moved by setting its transform.
# Animated (the "game" workload): it plays its walk clip while it walks; within 7 units of the
# player it stops, faces the player and plays one of its two shooting clips, whose event fires a
# bullet from its muzzle with a muzzle flash that lasts a second, as ours.
extends KinematicBody

var speed = 0.3
var turning = false
var turn_from = 0.0
var turn_f = 0.0
var animated = false
var anim = null
var player = null
var muzzle = null

func _ready():
	if animated:
		anim = get_node_or_null("AnimationPlayer")
		player = get_tree().root.find_node("player", true, false)
		muzzle = find_node("Muzzle", true, false)

func _process(delta):
	if player != null:
		var target = player.global_transform.origin
		if global_transform.origin.distance_to(target) <= 7.0:
			look_at(target, Vector3.UP)
			rotate_object_local(Vector3.UP, PI)  # our soldiers face +Z
			if anim.current_animation != "Shoot1" and anim.current_animation != "Shoot2":
				anim.play("Shoot1" if randi() % 2 == 0 else "Shoot2")
			return
		if anim.current_animation != "Walk":
			anim.play("Walk")
	if turning:
		turn_f += 0.01
		rotation_degrees.y = turn_from + 180.0 * min(turn_f, 1.0)
		if turn_f >= 1.0:
			turning = false
	else:
		translate(Vector3(0, 0, speed * delta))

func turn_about():
	if not turning:
		turning = true
		turn_from = rotation_degrees.y
		turn_f = 0.0

# The shooting clips' event.
func Shoot1():
	if muzzle == null:
		return
	var at = muzzle.global_transform
	var bullet = Area.new()
	bullet.set_script(load("res://bullet.gd"))
	var shape = CollisionShape.new()
	shape.shape = SphereShape.new()
	shape.shape.radius = 0.07
	bullet.add_child(shape)
	var mesh = MeshInstance.new()
	mesh.mesh = SphereMesh.new()
	mesh.scale = Vector3(0.14, 0.14, 0.14)
	bullet.add_child(mesh)
	get_tree().root.add_child(bullet)
	bullet.global_transform = Transform(Basis(Vector3(0, rotation.y, 0)), at.origin)
	var flash = MeshInstance.new()
	flash.mesh = SphereMesh.new()
	get_tree().root.add_child(flash)
	flash.global_transform = at
	get_tree().create_timer(1.0).connect("timeout", flash, "queue_free")
