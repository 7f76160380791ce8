# Generators for Velmora's pictures, sounds and music (see tools/gen_assets.py).
