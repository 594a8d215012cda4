# An enemy bullet: flies ahead at 10 units a second and is gone at the first body it meets (the
# player, a wall), as ours.
extends Area

func _ready():
	connect("body_entered", self, "_on_body_entered")

func _process(delta):
	translate(Vector3(0, 0, 10.0 * delta))

func _on_body_entered(_body):
	queue_free()
