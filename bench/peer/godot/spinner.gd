# Turns its node about an axis at a speed in degrees a second.
extends Spatial

var axis = Vector3(0, 1, 0)
var speed = 60.0

func _process(delta):
	rotate(axis.normalized(), deg2rad(speed * delta))
