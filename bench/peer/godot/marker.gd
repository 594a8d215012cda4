# A trigger volume: a soldier that enters it turns about.
extends Area

func _ready():
	connect("body_entered", self, "_on_body_entered")

func _on_body_entered(body):
	if body.has_method("turn_about"):
		body.turn_about()
