// The pop-out lyrics window; its panel comes with the lyrics module.
