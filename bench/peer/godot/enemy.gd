# A patrolling soldier: walks ahead at 0.3 units a second and turns about at a marker, over 100
# frames, as our enemies do. Its body is kinematic, moved by setting its transform.
extends KinematicBody

var speed = 0.3
var turning = false
var turn_from = 0.0
var turn_f = 0.0

func _process(delta):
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
