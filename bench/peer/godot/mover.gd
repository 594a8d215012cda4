# Moves its node by a velocity every frame (our MoverFrame's component).
extends Spatial

var velocity = Vector3(0, 0, 1)

func _process(delta):
	translation += velocity * delta
