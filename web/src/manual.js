// The user manual is a static page; this entry keeps its scripts in one place.
